'use strict';

const assert = require('node:assert/strict');
const { test } = require('node:test');

const { eventually, loadTestModule, startDevices, startOnUsb, unplugAfter } = require('./support');

const { controls } = loadTestModule();

const WRONG_BUILD = /this firmware build does not support the function/;

/** Each case is a name, the value to set, and what a get then resolves with unless it is just that number. */
async function assertRoundTrips(device, cases) {
  for (const [name, value, expected = { number: value }] of cases) {
    assert.equal(await device.set(name, value), 'success', name);
    assert.deepEqual(await device.get(name), expected, name);
  }
}

const STANDARD_CONTROLS = [
  ['camera_brightness', 14],
  ['gamma', 238],
  ['pan_value', -100],
  ['white_balance_value', 8000],
  ['zoom_value', 16384],
];

const VISK8_SETTINGS = [
  ['anti_flicker', 1, { number: 1, string: 'FiftyHz' }],
  ['blue_gain', -10],
  ['exposure_compensation_value', -13],
  ['focus_auto', 1, { number: 1, string: 'On' }],
  ['style', 5, { number: 5, string: 'Face' }],
  ['tracking_area', 2, { number: 2, string: 'TopHalf' }],
  ['tracking_mode', 1, { number: 1, string: 'Mode2' }],
  ['tracking_retain_seconds', 4],
];

test('a simulated VISK8 keeps its properties within the built-in ranges', async (t) => {
  const { device } = await startDevices(t, { simulated: [{ productType: 'visk8', firmwareVersion: '10.0.0' }] });

  await assertRoundTrips(device, [...STANDARD_CONTROLS, ...VISK8_SETTINGS, ['colour_level', 9]]);
  await assert.rejects(device.set('gamma', 239), { code: 417 });
  assert.equal((await device.get('camera_serial_number')).string.toUpperCase(), device.getDeviceId().toUpperCase());
  assert.equal(device.hasCommand('zoom_value'), false);
});

test('a simulated generic camera has the standard controls only', async (t) => {
  const { manager, simulate } = await startDevices(t);
  manager.addManagedUvcProducts([{ vid: 0x4c87, pid: 77 }]);
  const device = await simulate({ productType: 'generic-uvc', pid: 77 });

  await assertRoundTrips(device, STANDARD_CONTROLS);
  await assert.rejects(device.get('style'), WRONG_BUILD);
});

test('a VISK8 on USB tells its serial number and version, and takes its properties', async (t) => {
  const { device } = await startOnUsb(t, controls.plugCamera({ vid: 0x4c87, pid: 0x11, serial: 'CAM123' }));

  assert.equal(device.getDeviceType(), 'visk8');
  assert.equal(device.getDeviceId(), 'CAM123');
  assert.equal(device.getFirmwareVersion(), '10.1.2');
  await assertRoundTrips(device, [...STANDARD_CONTROLS, ...VISK8_SETTINGS, ['gamma', 300]]);
  await assert.rejects(device.get('colour_level'), /property not supported/);
});

test('a camera of another vendor becomes a device once it is managed', async (t) => {
  const product = { vid: 0x1ab2, pid: 0x0c3d };
  unplugAfter(t, controls.plugCamera({ ...product, serial: 'OTHER1' }));
  const { manager } = await startDevices(t, { monitor: { shouldMonitorUsb: true } });
  assert.deepEqual(manager.getDevices(), []);
  assert.deepEqual(manager.getGenericUvcProducts(), [{ ...product, name: 'Room camera' }]);

  manager.addManagedUvcProducts([product]);
  const device = await eventually(() => manager.getDevices()[0]);

  assert.equal(device.getDeviceType(), 'generic-uvc');
  assert.deepEqual(device.getGenericCameraInfo(), { ...product, friendlyName: 'Room camera' });
  assert.deepEqual(manager.getGenericUvcProducts(), []);
  await assertRoundTrips(device, STANDARD_CONTROLS);
  await assert.rejects(device.get('style'), WRONG_BUILD);

  manager.removeManagedUvcProducts([product]);
  await eventually(() => !device.isConnected());
});
