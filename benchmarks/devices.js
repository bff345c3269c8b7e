'use strict';

// How start-up time, idle processor time and memory grow with the number of simulated devices. Each count runs in a
// process of its own. None of the three should grow faster than linearly: the floor is as many times one device.

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const { loadModule, runScenario, useEventEmitter } = require('../tests/js/support');

const COUNTS = [1, 8, 32];
const IDLE_SECONDS = 5;

async function writeDeviceFiles(folder, count) {
  const manager = new (useEventEmitter(loadModule()).WrappedZelmarDeviceManager)();
  const bar = { productType: 'qorb5', firmwareVersion: '9.9.9', firmwareBuildType: 'release' };
  const write = (_, index) => manager.generateMockDeviceFile({ ...bar, path: path.join(folder, `bar${index}.json`) });
  await Promise.all(Array.from({ length: count }, write));
}

// A scenario. The manager is running before the measurement begins, so its own start and memory are left out.
async function measureDevices(folder, count, idleSeconds) {
  const { setTimeout: sleep } = require('node:timers/promises');
  const { eventually, loadModule, useEventEmitter } = require('./support');

  const manager = new (useEventEmitter(loadModule()).WrappedZelmarDeviceManager)();
  manager.initialize({ shouldMonitorFile: true });
  gc();
  const residentBefore = process.memoryUsage.rss();

  const start = performance.now();
  await manager.addMockDirectory(folder);
  await eventually(() => manager.getDevices().length === count);
  const startUp = performance.now() - start;

  gc();
  await sleep(1000);
  const usageBefore = process.cpuUsage();
  await sleep(idleSeconds * 1000);
  const { user, system } = process.cpuUsage(usageBefore);

  const memory = (process.memoryUsage.rss() - residentBefore) / 1024;
  manager.cleanUp();
  console.error(JSON.stringify({ startUp, idle: (user + system) / idleSeconds, memory }));
}

async function costsOf(count) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zelmar-'));
  try {
    await writeDeviceFiles(folder, count);
    const { stderr } = await runScenario(measureDevices, { args: [folder, count, IDLE_SECONDS] });
    return { count, ...JSON.parse(stderr) };
  } finally {
    fs.rmSync(folder, { recursive: true });
  }
}

// The first device bears the fixed costs too, which flatters the ratio. The cost of each added device is free of them.
function report(name, key, unit, results) {
  let previous = { count: 0, total: 0 };
  for (const { count, [key]: total } of results) {
    const ratio = total / (count * results[0][key]);
    const added = (total - previous.total) / (count - previous.count);
    console.log(
      `${name}, ${count} simulated: ${ratio.toFixed(2)} x linear growth ` +
        `(${total.toFixed(0)} ${unit}; ${added.toFixed(0)} for each added device)`,
    );
    previous = { count, total };
  }
}

async function main() {
  const results = [];
  for (const count of COUNTS) {
    results.push(await costsOf(count));
  }
  report('start-up', 'startUp', 'ms', results);
  report('idle CPU', 'idle', 'us/s', results);
  report('memory', 'memory', 'KiB', results);
}

main();
