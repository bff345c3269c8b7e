'use strict';

const assert = require('node:assert/strict');
const { test } = require('node:test');

const {
  editDeviceFile,
  eventually,
  follow,
  loadTestModule,
  runScenario,
  startDevices,
  startOnUsb,
  toneEvents,
} = require('./support');

const { controls } = loadTestModule();

const { completed, canceled, busy } = toneEvents;
const calibrated = { message: 'Fast calibrate operation finished.', phase: 'complete', progress: 100 };

/** Starts a tone that would outlast the test, and resolves once it can be heard. */
async function playEndlessTone(device) {
  const index = controls.playbacks().length;
  controls.setClockFactors({ pause: 100 });
  const tone = device.playTestTone();
  const ended = follow(tone);
  // Half a second of sound leaves the tone no doubt that it has started.
  await eventually(() => controls.playbacks()[index]?.samples.length > 88_200);
  controls.setClockFactors({});
  return { tone, ended, isPlaying: () => controls.playbacks()[index].open };
}

test('the tone delivers the whole clip to the playback device, and completes', async (t) => {
  const { device } = await startDevices(t, { simulated: ['qorb5'] });
  const index = controls.playbacks().length;
  assert.deepEqual(await follow(device.playTestTone()), [completed]);
  assert.equal(controls.playbacks()[index].open, false);

  const samples = controls.testClip().subarray(118);
  const { tone } = await playEndlessTone(device);
  const delivered = await eventually(() => {
    const playback = controls.playbacks().at(-1);
    return playback.samples.length > samples.length && playback.samples;
  });
  tone.cancel();
  assert.ok(delivered.subarray(0, samples.length).equals(samples));
  assert.ok(delivered.subarray(samples.length).every((byte) => byte === 0));
});

test('two devices play at once, refuse a second operation, and are canceled each by itself', async (t) => {
  const { devices } = await startDevices(t, { simulated: ['qorb5', 'qorb5'] });
  const first = await playEndlessTone(devices[0]);
  const second = await playEndlessTone(devices[1]);

  const refused = devices[0].playTestTone();
  refused.cancel();
  assert.deepEqual(await follow(refused), [busy]);
  assert.deepEqual(await follow(devices[0].fastCalibrateWithStatus()), [busy]);
  assert.ok(first.isPlaying());

  assert.equal(first.tone.cancel(), null);
  first.tone.cancel();
  assert.deepEqual(await first.ended, [canceled]);
  assert.ok(second.isPlaying());

  // The device tells every listener of its own refusals, and the tone plays on.
  await assert.rejects(devices[1].fastCalibrate(), { code: 431, details: busy.message });
  assert.deepEqual(await second.ended, [busy]);
  assert.ok(second.isPlaying());
});

test('an object that has ended neither hears nor cancels the next tone, though its listener threw', async (t) => {
  const { device } = await startDevices(t, { simulated: ['qorb5'] });
  const old = device.playTestTone();
  const ended = follow(old);
  old.on('data', () => {
    throw new Error('from a listener');
  });
  const heard = await ended;

  const next = follow(device.playTestTone());
  const canceling = setInterval(() => assert.equal(old.cancel(), null), 1);
  t.after(() => clearInterval(canceling));
  assert.deepEqual(await next, [completed]);
  assert.deepEqual(heard, [completed]);
});

test('a tone whose output cannot be opened or started ends in failure, and the next one plays', async (t) => {
  const { device } = await startDevices(t, { simulated: ['qorb5'] });
  for (const [operation, message] of [
    ['OpenPlayback', 'Failed to initialize playback device.'],
    ['Start', 'Failed to start playback device.'],
  ]) {
    controls.failSound(operation, 1);
    assert.deepEqual(await follow(device.playTestTone()), [{ message, phase: 'failure' }]);
  }
  assert.deepEqual(await follow(device.playTestTone()), [completed]);
});

test('a missing endpoint ends in failure', async (t) => {
  const { device } = await startOnUsb(t, controls.plugBarWithoutEndpoint());
  const message = 'Media device not found. - (QORB media devnode removal message: media devnode not found.)';
  assert.deepEqual(await follow(device.playTestTone()), [{ message, phase: 'failure' }]);
  assert.equal(device.isDefaultAudioDevice(), false);
});

test('a calibration reports its progress, or resolves with null', async (t) => {
  const { devices } = await startDevices(t, { simulated: ['qorb5', 'qorb9'] });
  const [ramp, bar] = await Promise.all(devices.map((device) => follow(device.fastCalibrateWithStatus())));
  assert.equal(ramp.length, 19);
  assert.equal(
    JSON.stringify(ramp[1]),
    '{"message":"Fast calibrate operation underway.","phase":"fast-calibrate","progress":5}',
  );
  assert.deepEqual([ramp.at(-1), bar.at(-1)], [calibrated, calibrated]);
  assert.equal(await devices[1].fastCalibrate(), null);
});

test('a camera refuses each in its own way', async (t) => {
  const { device } = await startDevices(t, { simulated: ['visk8'] });
  const details = 'This device does not support audio calibration.';
  assert.deepEqual(await follow(device.playTestTone()), [
    { message: 'This device does not support audio playback.', phase: 'failure' },
  ]);
  assert.deepEqual(await follow(device.fastCalibrateWithStatus()), [
    { message: details, phase: 'failure', progress: 0 },
  ]);
  await assert.rejects(device.fastCalibrate(), { name: 'Error', message: 'FastCalibrate failed.', code: 418, details });
});

test('a simulated device is the default audio device if its file says so', async (t) => {
  const { device, files } = await startDevices(t, { simulated: ['qorb5'] });
  assert.equal(device.isDefaultAudioDevice(), true);
  editDeviceFile(files[0], (document) => (document.state.defaultDeviceStatus = 'none'));
  assert.equal(device.isDefaultAudioDevice(), false);
});

test('cleanUp ends tones and calibrations that would go on for minutes, and the process exits', async () => {
  await runScenario(async () => {
    const assert = require('node:assert/strict');
    const { eventually, startDevices } = require('./support');
    const { zelmar, devices, stop } = await startDevices(null, { simulated: ['qorb5', 'qorb5', 'qorb5'] });
    const { playbacks, setClockFactors } = zelmar.controls;
    const calibrating = devices.slice(1).map((device) => {
      const seen = { started: false };
      device.status().on('fast-calibration-in-progress', () => (seen.started = true));
      return seen;
    });
    playbacks();
    setClockFactors({ pause: 20 });
    const tone = devices[0].playTestTone();
    devices[1].fastCalibrateWithStatus();
    const promise = devices[2].fastCalibrate();
    await eventually(() => playbacks().length === 1 && calibrating.every(({ started }) => started));

    devices[0].playTestTone();
    stop();
    assert.equal(playbacks()[0].open, false);
    assert.equal(tone.cancel(), null);
    await assert.rejects(promise, { message: 'FastCalibrate failed.' });
  });
});

test('the process may exit in the middle of a tone', async () => {
  const scenario = async () => {
    const { eventually, startDevices } = require('./support');
    const { zelmar, device, folder } = await startDevices(null, { simulated: ['qorb5'] });
    zelmar.controls.playbacks();
    zelmar.controls.setClockFactors({ pause: 100 });
    device.playTestTone();
    await eventually(() => zelmar.controls.playbacks()[0]?.samples.length);
    require('./support').remove(folder);
    process.exit(0);
  };
  await runScenario(scenario, { exitCode: 0 });
});
