'use strict';

const assert = require('node:assert/strict');
const { test } = require('node:test');

const { loadTestModule, startDevices, startOnUsb } = require('./support');

const { controls } = loadTestModule();
const keyPair = (deviceId, accessKey) => JSON.stringify({ accessKey, deviceId }, null, 2);
const registration = keyPair('i'.repeat(36), 'k'.repeat(44));

test('a bar keeps its registration in a file, and has none once that is deleted', async (t) => {
  const { device: bar } = await startOnUsb(t, controls.plugBarWithFiles());
  assert.equal(await bar.writeIotRegistration(registration), 'success');
  assert.equal(await bar.readIotRegistration(), registration);

  await bar.writeIotRegistration(Buffer.from(' {}'));
  assert.equal(await bar.readIotRegistration(), ' {}');

  assert.equal(await bar.writeIotRegistration('{}'), 'success');
  assert.equal(await bar.readIotRegistration(), '');
});

test('a read is tried five times, and a failure carries the status of the device', async (t) => {
  const { device: bar } = await startOnUsb(t, controls.plugBarWithFiles());
  await bar.writeIotRegistration('é');

  const sendsPerAttempt = 6;
  controls.refuseFileOpens(9, 4 * sendsPerAttempt);
  assert.equal(await bar.readIotRegistration(), 'é');

  controls.refuseFileOpens(9, 5 * sendsPerAttempt);
  await assert.rejects(bar.readIotRegistration(), {
    message: 'Failed to read registration info.',
    code: 9,
    details: 'Failed to open file for read.',
  });

  controls.refuseFileOpens(3, sendsPerAttempt);
  await assert.rejects(bar.writeIotRegistration('x'), {
    message: 'Failed to write registration info.',
    code: 3,
    details: 'Failed to open file for write.',
  });
});

test('a camera gives back the pair that it was given', async (t) => {
  const { device: camera } = await startOnUsb(t, controls.plugCamera({ vid: 0x4c87, pid: 0x0011, serial: 'CAM123' }));
  await camera.writeIotRegistration(registration);
  assert.equal(await camera.readIotRegistration(), registration);
});

test('a development build of a camera counts as its release when its registration is read', async (t) => {
  const plugged = controls.plugCamera({ vid: 0x4c87, pid: 0x0011, serial: 'CAM123', version: [109, 1, 11] });
  const { device: camera } = await startOnUsb(t, plugged);
  await assert.rejects(camera.readIotRegistration(), {
    message: 'Failed to read registration info.',
    code: 418,
    details: 'Camera firmware support for IotRegistration begins at version 9.1.12',
  });
});

test('simulated devices keep their registration, each kind in its own form', async (t) => {
  const { devices } = await startDevices(t, { simulated: ['qorb5', 'qorb9'] });

  for (const [device, deleted] of [
    [devices[0], keyPair('', '')],
    [devices[1], '{}'],
  ]) {
    await device.writeIotRegistration(registration);
    for (const argument of [undefined, null, 7, { deviceId: 'x' }]) {
      assert.throws(() => device.writeIotRegistration(argument), TypeError);
    }
    assert.equal(await device.readIotRegistration(), registration);

    await device.writeIotRegistration('');
    assert.equal(await device.readIotRegistration(), deleted);
  }
});
