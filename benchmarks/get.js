'use strict';

// The cost of reading a property of a simulated bar from JavaScript, and whether reads leave memory behind.

const { randomFill } = require('node:crypto');
const { promisify } = require('node:util');

const { loadModule, startDevices } = require('../tests/js/support');
const { measure, report } = require('./support/benchmark');

const REQUESTS = 50_000;
const AT_ONCE = 50;

const cell = new Int32Array(new SharedArrayBuffer(4));
const visitPool = promisify(randomFill);

// Every exchange with a device includes a pause of 1 ms, and runs on the worker pool.
function sleepAndVisitPool() {
  Atomics.wait(cell, 0, 0, 1);
  return visitPool(Buffer.alloc(1));
}

async function residentAfter(requests, read) {
  for (let done = 0; done < requests; done += AT_ONCE) {
    await Promise.all(Array.from({ length: AT_ONCE }, read));
  }
  gc();
  return process.memoryUsage.rss();
}

async function main() {
  const { device, stop } = await startDevices(null, { zelmar: loadModule(), simulated: ['qorb5'] });
  const read = () => device.get('speaker_bass_level');

  report('get', await measure(read), 'a 1 ms sleep and a visit to the pool', await measure(sleepAndVisitPool));

  const warm = await residentAfter(REQUESTS / 10, read);
  const growth = (await residentAfter(REQUESTS, read)) - warm;
  console.log(`memory: ${Math.round(growth / 1024)} KiB more after ${REQUESTS} requests`);
  stop();
}

main();
