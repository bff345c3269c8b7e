'use strict';

const assert = require('node:assert/strict');
const { once } = require('node:events');
const { test } = require('node:test');

const { eventually, loadTestModule, recordEvents, runScenario, startDevices } = require('./support');

const { controls } = loadTestModule();

test('status events are translated, in order', async (t) => {
  const { device } = await startDevices(t, { simulated: ['qorb5'] });
  const events = recordEvents(device.status());
  const cases = [
    ['FastTrainInProgress', ['fast-calibration-in-progress', true]],
    ['FastTrainFinished', ['fast-calibration-in-progress', false]],
    ['LocationCalibrationInProgress'],
    ['LocationCalibrationFinished', ['fast-calibration-in-progress', false]],
    ['usb-speed-reset-started', ['usb-speed-reset-started', true]],
    ['usb-speed-reset-finished', ['usb-speed-reset-finished', true]],
    ['USBConnected', ['usb-connected', true]],
    ['USBDisconnected', ['usb-disconnected', true], ['usb-connected', false]],
    ['USB status: connected', ['usb-connected', true]],
    ['USB status: disconnected', ['usb-connected', false]],
    ['USB status: asleep'],
    ['SubwooferConnected', ['subwoofer-connected', true]],
    ['SubwooferDisconnected', ['subwoofer-connected', false]],
    ['Config Data Reset: in progress.', ['config-reset', 'in-progress']],
    ['Config Data Reset: completed.', ['config-reset', 'completed']],
    ['Config Data Reset: aborted', ['config-reset', 'unknown']],
    ['VamMicRMS'],
    ['MixerCfgResponse: {"name":"USBConnected"}', ['mixer-cfg-response', '{"name":"USBConnected"}']],
    ['MixerCfgResponse:{}', ['mixer-cfg-response', '{"success": false, \n"errorMessage": ""}']],
  ];
  const expected = cases.flatMap(([, ...translated]) => translated);

  cases.forEach(([status]) => controls.publishStatus(device, status));

  await eventually(() => events.length >= expected.length);
  assert.deepEqual(events, expected);
});

test('connection events carry the id in capitals, and keep their order with those of a factory reset', async (t) => {
  const { device } = await startDevices(t, { simulated: ['qorb5'] });
  const events = recordEvents(device.connection());

  controls.publishStatus(device, 'FactoryResetInProgress');
  [0, 1, 2, 3, 7].forEach((status) => controls.publishConnection(device, 'a1-é', status));
  controls.publishStatus(device, 'SoftResetInProgress');
  controls.publishStatus(device, 'FactoryResetFinished');

  await eventually(() => events.length >= 7);
  assert.deepEqual(events, [
    ['factory-reset-in-progress', true],
    ...['connected', 'disconnected', 'resetting', 'reconnected', ''].map((name) => [name, 'A1-é']),
    ['factory-reset-in-progress', false],
  ]);
});

test('after a listener has cleaned up, not even the rest of its own event is delivered', async (t) => {
  const { manager, device } = await startDevices(t, { simulated: ['qorb5'] });
  const status = device.status();
  const events = recordEvents(status);
  status.on('usb-disconnected', () => manager.cleanUp());

  controls.publishStatus(device, 'USBDisconnected');
  controls.publishStatus(device, 'SubwooferConnected');
  await once(status, 'usb-disconnected');
  controls.publishStatus(device, 'SubwooferConnected');
  await controls.misbehave(true); // A round trip through the event loop.

  assert.deepEqual(events, [['usb-disconnected', true]]);
});

test('the level monitor reports from its start until it is cancelled, and can start again', async (t) => {
  const { device } = await startDevices(t, { simulated: ['qorb9'] });
  const monitor = device.voiceAmpMicRmsMonitor();
  assert.equal(device.voiceAmpMicRmsMonitor(), monitor);
  const events = recordEvents(monitor);
  monitor.on('data', () => {});

  assert.equal(typeof (await once(monitor, 'data'))[0], 'number');
  assert.equal(monitor.cancel(), null);
  assert.equal(monitor.listenerCount('data'), 0);

  // Once this marker has come through, the queue is empty: the poller has stopped.
  controls.publishStatus(device, 'VamMicRMS', -7);
  controls.publishStatus(device, 'FastTrainInProgress');
  await eventually(() => events.some(([, level]) => level === -7));
  for (let request = 0; request < 20; request++) {
    await device.get('speaker_bass_level');
  }
  assert.deepEqual(events.at(-1), ['data', -7]);

  await once(device.voiceAmpMicRmsMonitor(), 'data');
});

test('what the emitters cannot deliver is written to standard output', async () => {
  const { stdout } = await runScenario(async () => {
    const { once } = require('node:events');
    const { zelmar, device, stop } = await require('./support').startDevices(null, { simulated: ['qorb9'] });
    const monitor = device.voiceAmpMicRmsMonitor();
    monitor.once('data', () => {
      throw new Error('too loud');
    });
    await once(monitor, 'data');

    zelmar.controls.publishConnection(device, 'id', 7);
    zelmar.controls.publishStatus(device, 'USB status: asleep');
    zelmar.controls.publishStatus(device, 'USBConnected');
    await Promise.all([once(device.connection(), ''), once(device.status(), 'usb-connected')]);
    stop();
  });

  for (const line of [
    'device VamMicRMS callback exception: too loud',
    'Unrecognized Connection Status: (7)',
    'Received event: USB status: asleep',
    'Unknown USB status: USB status: asleep',
  ]) {
    assert.ok(stdout.split('\n').includes(line), line);
  }
});
