'use strict';

const assert = require('node:assert/strict');
const { once } = require('node:events');
const { test } = require('node:test');

const { loadTestModule, runScenario, startDevices, startOnUsb } = require('./support');
const { makePackage, outcome } = require('./support/firmware');

const refusal = 'Another firmware update is in progress. Cannot proceed before the previous one completes.';
const delivered = 'Firmware payload delivered successfully. Restart the device in order to boot from the new image.';
const failure = (message) => ({ message, phase: 'failure', progress: 100 });

function recordData(load) {
  const events = [];
  load.on('data', (event) => events.push(event));
  return events;
}

test('a simulated bar loads a copy of the image, and is back with its version when the load completes', async (t) => {
  const { device } = await startDevices(t, { simulated: ['qorb9'] });
  const image = makePackage();
  const load = device.loadFirmware(image);
  image.fill(0);
  const events = recordData(load);
  assert.equal(device.isUpdatingFirmware(), true);

  assert.deepEqual(await outcome(load), { message: '', phase: 'complete', progress: 100 });
  assert.equal(device.getFirmwareVersion(), '4.5.6');
  assert.equal(device.isUpdatingFirmware(), false);
  assert.deepEqual(Object.keys(events[0]), ['message', 'phase', 'progress']);
  assert.deepEqual(
    [...new Set(events.map(({ phase }) => phase))],
    ['starting', 'loading blocks', 'copying blocks to primary memory', 'resetting', 'complete'],
  );
  assert.equal(load.cancel(), null);

  assert.deepEqual(await outcome(device.loadFirmware(image)), failure('The provided binary file was not recognized.'));
});

test('wrong arguments throw, and start nothing', async (t) => {
  const { device } = await startDevices(t, { simulated: ['qorb7'] });
  const image = makePackage();
  for (const [args, message] of [
    [[], 'Expected a Buffer as the first argument.'],
    [['x'], 'Expected a Buffer as the first argument.'],
    [[image, undefined], 'Expected a Boolean as the optional second argument.'],
    [[image, true, null], 'Expected a Boolean as the optional third argument.'],
  ]) {
    assert.throws(() => device.loadFirmware(...args), { name: 'Error', message });
  }
  assert.equal(device.isUpdatingFirmware(), false);
  assert.equal((await outcome(device.loadFirmware(Buffer.alloc(0)))).phase, 'failure');
});

test('a second load is refused on its own object only, and a busy listener loses no event', async (t) => {
  const { device } = await startDevices(t, { simulated: ['qorb7'] });
  const loads = [device.loadFirmware(makePackage(), false), device.loadFirmware(makePackage())];
  const [first, second] = loads.map(recordData);
  while (device.isUpdatingFirmware());
  Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 200);

  await Promise.all(loads.map(outcome));
  assert.deepEqual(second, [failure(refusal)]);
  assert.equal(first[0].phase, 'starting');
  assert.match(first.at(-1).message, /^Firmware payload delivered successfully/);
});

test('cancelling a refused load leaves the running one alone', async (t) => {
  const { device } = await startDevices(t, { simulated: ['qorb9'] });
  const running = device.loadFirmware(makePackage());
  device.loadFirmware(makePackage()).cancel();
  assert.equal((await outcome(running)).phase, 'complete');
});

test('a cancel ends a delivery with its failure and nothing after it, and the wait for a reset as abandoned', async (t) => {
  const { controls } = loadTestModule();
  const { devices } = await startOnUsb(t, controls.plugBarWithFlash(1), controls.plugBarWithFlash(2));
  const qorb5 = devices.find((device) => device.getDeviceType() === 'qorb5');
  const qorb7 = devices.find((device) => device !== qorb5);

  // A QORB7 is reset after it has failed.
  controls.holdFlash(true);
  const delivery = qorb7.loadFirmware(makePackage(2 << 16));
  const events = recordData(delivery);
  delivery.once('data', () => {
    delivery.cancel();
    controls.holdFlash(false);
  });
  assert.equal((await outcome(delivery)).message, 'Firmware update cancelled by external actor.');
  assert.ok(events.every(({ phase }) => phase !== 'resetting'));

  const wait = qorb5.loadFirmware(makePackage());
  wait.on('data', ({ phase }) => phase === 'resetting' && wait.cancel());
  assert.equal((await outcome(wait)).phase, 'abandoned');
  assert.equal(qorb5.isUpdatingFirmware(), false);
});

test('a QORB5 shows its own motif again once a load has ended without a restart', async (t) => {
  const { device } = await startDevices(t, { simulated: ['qorb5'] });
  await device.set('selected_motif', 'DotWithTime');
  // Long enough for the cancel to find it still delivering.
  const canceled = () => {
    const load = device.loadFirmware(makePackage(500 << 16));
    load.once('data', () => load.cancel());
    return load;
  };
  for (const [start, phase, message] of [
    [() => device.loadFirmware(Buffer.alloc(256)), 'failure', 'The provided binary file was not recognized.'],
    [canceled, 'failure', 'Firmware update cancelled by external actor.'],
    [() => device.loadFirmware(makePackage(), false), 'complete', delivered],
  ]) {
    const ending = await outcome(start());
    assert.deepEqual([ending.phase, ending.message], [phase, message]);
    assert.equal((await device.get('selected_motif')).string, 'DotWithTime');
  }
});

test('a cancel in the reset wait of a simulated device is answered within a wait period', async (t) => {
  const { controls } = loadTestModule();
  const { device } = await startDevices(t, { simulated: [{ productType: 'halvemere', name: 'hub-4-2-lab' }] });
  t.after(() => controls.setClockFactors({}));
  controls.setClockFactors({ pause: 1 / 5 });
  const back = once(device.connection(), 'reconnected');

  const load = device.loadFirmware(makePackage());
  let canceled;
  load.on('data', ({ phase }) => {
    if (phase === 'resetting' && canceled === undefined) {
      // The hub's restart begins after this, and lasts five seconds; a period of its reset wait, four.
      controls.setClockFactors({ pause: 1 });
      canceled = Date.now();
      load.cancel();
    }
  });
  assert.equal((await outcome(load)).phase, 'abandoned');
  const waited = Date.now() - canceled;
  assert.ok(waited < 4000, `answered ${waited} ms after the cancel`);

  controls.setClockFactors({});
  await back;
  assert.equal((await outcome(device.loadFirmware(makePackage()))).phase, 'complete');
});

// The bar never comes back, so only the ending can stop these loads.
for (const [phase, blocks] of [
  ['loading blocks', 500],
  ['resetting', 1],
]) {
  for (const ending of ['cleanUp', 'exit']) {
    test(`${ending} while ${phase} ends the process`, async () => {
      await runScenario(
        async (phase, blocks, ending) => {
          const { loadTestModule, startDevices } = require('./support');
          const { controls } = loadTestModule();
          const id = controls.plugBarWithFlash(2);
          const { device, folder, stop } = await startDevices(null, { monitor: { shouldMonitorUsb: true }, fakes: 1 });
          const load = device.loadFirmware(require('./support/firmware').makePackage(blocks << 16));
          await new Promise((resolve) => load.on('data', (event) => event.phase === phase && resolve()));
          if (ending === 'exit') {
            require('./support').remove(folder);
            process.exit(7);
          }
          stop();
          load.on('data', () => process.abort());
          load.cancel();
          controls.unplug(id);
        },
        { args: [phase, blocks, ending], exitCode: ending === 'exit' ? 7 : undefined },
      );
    });
  }
}

test('exit does not wait for a copy', async () => {
  await runScenario(
    async () => {
      const { loadTestModule, startDevices } = require('./support');
      const { controls } = loadTestModule();
      controls.plugBarWithFlash(2, /* endlessCopy */ true);
      const { device, folder } = await startDevices(null, { monitor: { shouldMonitorUsb: true }, fakes: 1 });
      const load = device.loadFirmware(require('./support/firmware').makePackage());
      await new Promise((resolve) => load.on('data', ({ phase }) => phase.startsWith('copying') && resolve()));
      controls.setClockFactors({ pause: 100, timeout: 1 });
      require('./support').remove(folder);
      process.exit(7);
    },
    { exitCode: 7 },
  );
});
