'use strict';

// The operations that pause for seconds, on the test module's shortened clock.

const assert = require('node:assert/strict');
const { once } = require('node:events');
const { test } = require('node:test');

const { startDevices } = require('./support');

test('the settings resets restore defaults, and report each write', async (t) => {
  const { device } = await startDevices(t, { simulated: ['qorb9'] });
  const name = 'echo_reduction_level';
  const counts = [];

  for (const reset of ['resetAudioSettings', 'postConfigResetSettingsCleanUp']) {
    await device.set(name, 'High');
    const report = await device[reset]();

    const entry = report.find((write) => write.name === name);
    assert.deepEqual(entry, { name, value: 1, code: 200, success: true, message: 'success' });
    assert.deepEqual(await device.get(name), { number: 1, string: 'Medium' });
    counts.push(report.length);
  }
  assert.ok(counts[0] > counts[1]);
});

test('a change of the USB speed is announced, and takes effect', async (t) => {
  const { device } = await startDevices(t, { simulated: ['qorb5'] });
  const announced = once(device.status(), 'usb-speed-reset-started');

  assert.equal(await device.setSystemUsbSpeed(2), 'success');

  assert.deepEqual(await announced, [true]);
  assert.equal(device.getSystemUsbSpeed(), 2);
});

test('a power cycle is announced', async (t) => {
  const { device } = await startDevices(t, { simulated: ['qorb9'] });

  assert.equal(device.powerCycle(), null);

  assert.deepEqual(await once(device.connection(), 'resetting'), [device.getDeviceId()]);
});

test('a text is written as it stands', async (t) => {
  const { device } = await startDevices(t, {
    simulated: [{ productType: 'qorb9', firmwareBuildType: 'manufacturing' }],
  });

  assert.equal(await device.setStr('new_serial_number', 'MK12.34'), 'success');

  assert.deepEqual(await device.get('serial_number'), { string: 'MK12.34' });
});

test('a self-test gives its results from the first one, each time that it is started', async (t) => {
  const { device } = await startDevices(t, {
    simulated: [{ productType: 'qorb9', firmwareVersion: '2.1.0', firmwareBuildType: 'manufacturing' }],
  });

  for (const [name, results] of [
    ['test_eeprom', [1, 128, 6, 0]],
    ['test_emmc', [1, 32768, 4096, 0]],
    ['test_eeprom', [1, 128, 6, 0]],
  ]) {
    assert.equal(await device.set(name, 1), 'success');
    const read = [];
    for (const _ of results) {
      read.push((await device.get(name)).number);
    }
    assert.deepEqual(read, results, name);
  }
});
