'use strict';

// What a firmware load does when its device leaves under it. The pauses after the departure are given their full
// length, so that a load that went on polling a device that is no longer there would show in real time.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const { test } = require('node:test');
const { setTimeout: sleep } = require('node:timers/promises');

const { eventually, loadTestModule, recordEvents, startDevices, startOnUsb } = require('./support');
const { remove } = require('./support/folders');
const { isFinal, makePackage, outcome } = require('./support/firmware');

const disconnected = ['failure', 'Device was disconnected during firmware load.'];
const abandoned = ['abandoned', 'Firmware update canceled before reset completed.'];
const phases = ['loading blocks', 'copying blocks to primary memory', 'resetting'];

const limit = 3000;

/** Calls `leave` at the first event of `phase`. `left` resolves then with the time; `events` are all of the load's. */
function leaveAt(load, phase, leave) {
  const events = [];
  let leftAt;
  const left = new Promise((resolve) =>
    load.on('data', (event) => {
      events.push(event);
      if (event.phase === phase && leftAt === undefined) {
        leave();
        leftAt = Date.now();
        resolve(leftAt);
      }
    }),
  );
  return { events, left };
}

/**
 * A device that leaves as it resets is expected to, and is waited for until it is back or the load is canceled: no
 * final event comes in `wait`, longer than the hold of one. The cancel then ends the load. Resolves with its time.
 */
async function cancelTheWait(load, events, wait) {
  await sleep(wait);
  assert.equal(events.filter(isFinal).length, 0, `a final event while waiting: ${JSON.stringify(events.at(-1))}`);
  load.cancel();
  return Date.now();
}

/** The load's one final event is the last, and is this one. */
async function assertEndedWith(events, [phase, message]) {
  await sleep(100);
  const finals = events.filter(isFinal);
  assert.equal(finals.length, 1, 'one final event');
  assert.equal(events.at(-1), finals[0], 'nothing after it');
  assert.deepEqual(finals[0], { message, phase, progress: 100 });
}

const products = [
  { entry: 'qorb5', image: 4 << 16 },
  { entry: 'qorb7', image: 4 << 16 },
  { entry: 'qorb7s', image: 4 << 16 },
  { entry: 'qorb9', image: 4 << 16 },
  { entry: { productType: 'halvemere', name: 'hub-4-2-lab' }, image: 4 << 16 },
  // Thirty packets, each worth a percent.
  { entry: 'visk8', image: 30 * 3072 },
];

// Null: no cleanUp, and the load's own final event is awaited, or in the reset the cancel's.
const cleanUps = [null, 0, 100, 1000];

for (const { entry, image } of products) {
  const name = typeof entry === 'string' ? entry : entry.productType;
  for (const phase of phases) {
    for (const cleanUpAfter of cleanUps) {
      const what = cleanUpAfter === null ? 'no cleanUp' : `cleanUp ${cleanUpAfter} ms later`;
      const title =
        phase === 'resetting' && cleanUpAfter === null
          ? `a ${name} whose file is removed at "${phase}" is waited for, until a cancel ends it`
          : `a ${name} whose file is removed at "${phase}" ends at once, with ${what}`;
      test(title, async () => {
        const { controls } = loadTestModule();
        const { device, files, folder, manager } = await startDevices(null, { simulated: [entry] });
        try {
          const load = device.loadFirmware(makePackage(image));
          const ended = outcome(load);
          const { events, left } = leaveAt(load, phase, () => {
            controls.setClockFactors({ pause: 1 });
            fs.rmSync(files[0]);
          });
          const removed = await left;

          if (cleanUpAfter === null) {
            const from = phase === 'resetting' ? await cancelTheWait(load, events, 1500) : removed;
            await ended;
            const heardAfter = Date.now() - from;
            assert.ok(heardAfter < limit, `the final event came ${heardAfter} ms later`);
            await assertEndedWith(events, phase === 'resetting' ? abandoned : disconnected);
          } else {
            await sleep(cleanUpAfter);
            const heard = events.length;
            const began = Date.now();
            manager.cleanUp();
            const took = Date.now() - began;
            assert.ok(took < limit, `cleanUp took ${took} ms`);
            // It emits nothing after cleanUp. A final event before it is the load's own; a reset wait has none.
            await sleep(100);
            assert.equal(events.length, heard, 'an event after cleanUp');
            const finals = events.filter(isFinal);
            assert.ok(finals.length <= (phase === 'resetting' ? 0 : 1), `final events: ${JSON.stringify(finals)}`);
            for (const last of finals) {
              assert.equal(last, events.at(-1), 'one final event, last');
              assert.deepEqual([last.phase, last.message], disconnected);
            }
          }
        } finally {
          controls.setClockFactors({});
          manager.cleanUp();
          remove(folder);
        }
      });
    }
  }
}

// On a mock server, which takes the device away. The pauses stay short, as only the text is shown here: a camera takes
// its packets whether the server has it or not, and is found gone at the first read of its flash.
const serverProducts = [
  { type: 'qorb5', image: 4 << 16 },
  { type: 'qorb7', image: 4 << 16 },
  { type: 'qorb9', image: 4 << 16 },
  { type: 'VEXA_SystemHub', image: 4 << 16 },
  { type: 'visk8', image: 30 * 3072 },
];

for (const { type, image } of serverProducts) {
  for (const phase of phases) {
    const ending = phase === 'resetting' ? 'is waited for, until a cancel ends it' : 'ends with its disconnection';
    test(`a ${type} that its mock server removes at "${phase}" ${ending}`, async (t) => {
      const { controls } = loadTestModule();
      // One slow reply would make the device leave by itself.
      controls.setClockFactors({ timeout: 50 });
      t.after(() => controls.setClockFactors({}));
      const { manager } = await startDevices(t);
      const server = controls.startMockServer();
      t.after(server.stop);
      const id = server.addDevice(type);
      await manager.addMockServerSession(server);
      const load = manager.getDevices()[0].loadFirmware(makePackage(image));
      const ended = outcome(load);
      const { events, left } = leaveAt(load, phase, () => server.removeDevice(id));
      await left;

      if (phase === 'resetting') {
        await cancelTheWait(load, events, 200);
      }
      await ended;
      await assertEndedWith(events, phase === 'resetting' ? abandoned : disconnected);
    });
  }
}

// A bar on USB whose copy would go on for 100 s, unplugged in it: the system refuses its handle as not connected.
for (const cleanUpAfter of [null, 0]) {
  const what = cleanUpAfter === null ? 'no cleanUp' : 'cleanUp at once';
  test(`a bar unplugged in its copy ends at once, with ${what}`, async (t) => {
    const { controls } = loadTestModule();
    const id = controls.plugBarWithFlash(2, /* endlessCopy */ true);
    const { device, manager } = await startOnUsb(t, id);
    t.after(() => controls.setClockFactors({}));
    const load = device.loadFirmware(makePackage());
    const ended = outcome(load);
    const { events, left } = leaveAt(load, 'copying blocks to primary memory', () => {
      controls.setClockFactors({ pause: 1 });
      controls.unplug(id);
    });
    const unplugged = await left;
    if (cleanUpAfter === null) {
      await ended;
      const heardAfter = Date.now() - unplugged;
      assert.ok(heardAfter < limit, `the final event came ${heardAfter} ms after the removal`);
      await assertEndedWith(events, disconnected);
    } else {
      const began = Date.now();
      manager.cleanUp();
      const took = Date.now() - began;
      assert.ok(took < limit, `cleanUp took ${took} ms`);
    }
  });
}

// A file that is back before the monitor looks again has not left as far as the manager knows, so the load that found
// it gone keeps the device, as it does for one that has left, until the device leaves and comes back.
test('a device found gone whose departure is never noticed stays updating until it leaves and comes back', async (t) => {
  const { controls } = loadTestModule();
  const { device, files } = await startDevices(t, { simulated: ['qorb5'] });
  t.after(() => controls.setClockFactors({}));
  const connection = recordEvents(device.connection());
  const document = fs.readFileSync(files[0]);
  // The file monitor's next look is 3 s away.
  controls.setClockFactors({ pause: 30 });
  await sleep(100);
  controls.setClockFactors({});

  const load = device.loadFirmware(makePackage(500 << 16));
  const ended = outcome(load);
  const { events, left } = leaveAt(load, 'loading blocks', () => fs.rmSync(files[0]));
  await left;
  await ended;
  fs.writeFileSync(files[0], document);
  await assertEndedWith(events, disconnected);
  assert.deepEqual(connection, []);

  assert.equal(device.isUpdatingFirmware(), true);
  assert.equal(
    await device.get('speaker_bass_level').then(assert.fail, (reason) => reason),
    'A firmware update is in progress. Configuration properties cannot be set until it completes.',
  );
  assert.deepEqual(await outcome(device.loadFirmware(makePackage())), {
    message: 'Another firmware update is in progress. Cannot proceed before the previous one completes.',
    phase: 'failure',
    progress: 100,
  });

  // The monitor has looked again since, and found the file.
  await sleep(4000);
  assert.equal(device.isUpdatingFirmware(), true);
  assert.deepEqual(connection, []);

  fs.rmSync(files[0]);
  await eventually(() => !device.isConnected());
  fs.writeFileSync(files[0], document);
  await eventually(() => !device.isUpdatingFirmware());
  assert.deepEqual(
    connection.map(([name]) => name),
    ['disconnected', 'connected'],
  );
  assert.equal(typeof (await device.get('speaker_bass_level')).number, 'number');
});
