'use strict';

// A firmware load on a device that stays: its copy runs its full course, whatever the caller asks. The simulated bars
// count their copy polls together, so this file holds no other load that could leave one half done.

const assert = require('node:assert/strict');
const { test } = require('node:test');

const { loadTestModule, startDevices } = require('./support');
const { remove } = require('./support/folders');
const { makePackage } = require('./support/firmware');

// Its pauses are a tenth of their length here. The simulated QORB9 reports its copy done at the fifteenth poll, each 2 s
// after the one before and adding two thirds of a percent from 60.
const copyEvents = [60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70].map((percent) => `${percent} copying`);
const pollPause = 2000 / 10;

for (const action of ['cancel', 'cleanUp']) {
  test(`a qorb9 that is still there is polled to the end of its copy, with a ${action} in it`, async () => {
    const { controls } = loadTestModule();
    const { device, folder, manager } = await startDevices(null, { simulated: ['qorb9'] });
    try {
      controls.setClockFactors({ pause: 1 / 10 });
      const load = device.loadFirmware(makePackage(4 << 16));
      const events = [];
      const copying = new Promise((resolve) =>
        load.on('data', ({ phase, progress }) => {
          events.push(`${progress} ${phase.replace(' blocks to primary memory', '')}`);
          if (phase.startsWith('copying')) {
            resolve();
          }
        }),
      );
      await copying;
      if (action === 'cancel') {
        load.cancel();
        await new Promise((resolve) => load.on('data', ({ phase }) => phase === 'resetting' && resolve()));
        assert.deepEqual(events.filter((event) => event.endsWith('copying')), copyEvents);
        assert.equal(events.at(-1), '70 resetting');
      } else {
        const began = Date.now();
        manager.cleanUp();
        const took = Date.now() - began;
        assert.ok(took >= 14 * pollPause && took < 50 * pollPause, `cleanUp took ${took} ms`);
      }
    } finally {
      manager.cleanUp();
      controls.setClockFactors({});
      remove(folder);
    }
  });
}
