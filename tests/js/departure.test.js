'use strict';

// What a firmware load does when its device leaves under it. The pauses after the departure are given their full
// length, so that a load that went on polling a device that is no longer there would show in real time.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const { test } = require('node:test');
const { setTimeout: sleep } = require('node:timers/promises');

const { loadTestModule, startDevices, startOnUsb } = require('./support');
const { remove } = require('./support/folders');
const { makePackage, outcome } = require('./support/firmware');

const disconnected = ['failure', 'Device was disconnected during firmware load.'];
const canceled = ['failure', 'Firmware update cancelled by external actor.'];
const abandoned = ['abandoned', 'Firmware update canceled before reset completed.'];

// A load may be told of the shutdown before it finds the device gone, and a delivery ends at either.
const endings = {
  'loading blocks': [disconnected, canceled],
  'copying blocks to primary memory': [disconnected],
  // The device is expected to leave as it resets, and the shutdown ends the wait for its return.
  resetting: [abandoned],
};

const products = [
  { entry: 'qorb5', image: 4 << 16 },
  { entry: 'qorb7s', image: 4 << 16 },
  { entry: 'qorb9', image: 4 << 16 },
  { entry: { productType: 'halvemere', name: 'hub-4-2-lab' }, image: 4 << 16 },
  // Thirty packets, each worth a percent.
  { entry: 'visk8', image: 30 * 3072, camera: true },
];

const limit = 3000;

// Null: no cleanUp, and the load's own final event is awaited. A device that leaves in its reset is expected to, and is
// waited for until it is back or the load is called off, so that phase is only ended by a cleanUp.
const cleanUps = [null, 0, 100, 1000];

for (const { entry, image, camera } of products) {
  const name = typeof entry === 'string' ? entry : entry.productType;
  for (const phase of Object.keys(endings)) {
    for (const cleanUpAfter of cleanUps.filter((after) => after !== null || phase !== 'resetting')) {
      const what = cleanUpAfter === null ? 'no cleanUp' : `cleanUp ${cleanUpAfter} ms later`;
      test(`a ${name} whose file is removed at "${phase}" ends at once, with ${what}`, async () => {
        const { controls } = loadTestModule();
        const { device, files, folder, manager } = await startDevices(null, { simulated: [entry] });
        try {
          const load = device.loadFirmware(makePackage(image));
          const events = [];
          let removed;
          const ended = outcome(load);
          load.on('data', (event) => {
            events.push(event);
            if (event.phase === phase && removed === undefined) {
              controls.setClockFactors({ pause: 1 });
              fs.rmSync(files[0]);
              removed = Date.now();
            }
          });
          await new Promise((resolve) => load.on('data', () => removed !== undefined && resolve()));

          if (cleanUpAfter === null) {
            const last = await ended;
            const heardAfter = Date.now() - removed;
            assert.ok(heardAfter < limit, `the final event came ${heardAfter} ms after the removal`);
            assert.deepEqual([last.phase, last.message], disconnected);
          } else {
            await sleep(cleanUpAfter);
            const began = Date.now();
            manager.cleanUp();
            const took = Date.now() - began;
            assert.ok(took < limit, `cleanUp took ${took} ms`);
          }
          await sleep(100);
          const finals = events.filter(({ progress }) => progress === 100);
          assert.ok(finals.length <= 1 && (finals.length === 0 || events.at(-1) === finals[0]), 'one final event, last');
          for (const last of finals) {
            assert.ok(
              endings[phase].some(([state, message]) => last.phase === state && last.message === message),
              `${last.phase}: ${last.message}`,
            );
            if (camera) {
              assert.notDeepEqual([last.phase, last.message], canceled, 'a camera load cannot be cancelled');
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

// A bar on USB whose copy would go on for 100 s, unplugged in it: the system refuses its handle as not connected.
for (const cleanUpAfter of [null, 0]) {
  const what = cleanUpAfter === null ? 'no cleanUp' : 'cleanUp at once';
  test(`a bar unplugged in its copy ends at once, with ${what}`, async (t) => {
    const { controls } = loadTestModule();
    const id = controls.plugBarWithFlash(2, /* endlessCopy */ true);
    const { device, manager } = await startOnUsb(t, id);
    t.after(() => controls.setClockFactors({}));
    const load = device.loadFirmware(makePackage());
    const events = [];
    const ended = outcome(load);
    let unplugged;
    await new Promise((resolve) =>
      load.on('data', (event) => {
        events.push(event);
        if (event.phase === 'copying blocks to primary memory' && unplugged === undefined) {
          controls.setClockFactors({ pause: 1 });
          controls.unplug(id);
          unplugged = Date.now();
          resolve();
        }
      }),
    );
    if (cleanUpAfter === null) {
      const last = await ended;
      const heardAfter = Date.now() - unplugged;
      assert.ok(heardAfter < limit, `the final event came ${heardAfter} ms after the removal`);
      assert.deepEqual([last.phase, last.message], disconnected);
      await sleep(100);
      assert.equal(events.at(-1), last);
      assert.equal(events.filter(({ progress }) => progress === 100).length, 1);
    } else {
      const began = Date.now();
      manager.cleanUp();
      const took = Date.now() - began;
      assert.ok(took < limit, `cleanUp took ${took} ms`);
    }
  });
}
