'use strict';

// Starts that watch USB and UDP, and so need the test module's fakes and its loopback addresses.

const assert = require('node:assert/strict');
const { test } = require('node:test');

const { eventually, loadTestModule, startDevices, unplugAfter, useEventEmitter } = require('./support');

const zelmar = useEventEmitter(loadTestModule());

const plugCamera = (t) => unplugAfter(t, zelmar.controls.plugCamera({ vid: 0x4c87, pid: 0x11, serial: 'CAM1' }));

test('without options the manager watches every source', async (t) => {
  const { manager, folder } = await startDevices(t, { simulated: ['qorb5'] });
  manager.cleanUp();
  plugCamera(t);

  manager.initialize();
  await manager.addMockDirectory(folder);

  await eventually(() => manager.getDevices().length === 2);
  assert.deepEqual(
    manager.getDevices().map((device) => device.getDeviceType()),
    ['visk8', 'qorb5'],
  );
});

test('a start that fails while it makes the device objects is undone, and can be tried again', (t) => {
  plugCamera(t);
  const manager = new zelmar.WrappedZelmarDeviceManager();
  t.after(() => manager.cleanUp());
  const { prototype } = zelmar.WrappedZelmarVamMicRMSEmitter;
  const { applyEmit } = prototype;

  delete prototype.applyEmit;
  assert.throws(() => manager.initialize({ shouldMonitorUsb: true }), Error);
  assert.equal(manager.getDevices(), null);

  prototype.applyEmit = applyEmit;
  manager.initialize({ shouldMonitorUsb: true });
  assert.equal(manager.getDefaultDevice().getDeviceType(), 'visk8');
});
