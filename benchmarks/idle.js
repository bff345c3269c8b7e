'use strict';

// What a process that has loaded the module costs while no device is there: the times a second that its threads wake,
// and its processor time. Each set of sources is watched in a process of its own, which this one reads from outside,
// from Linux's counts for each of its threads, so that the measurement wakes nothing in it: a wake is a voluntary
// context switch (a thread gave up the processor to wait, and so was woken again), the processor time is the run time
// of the scheduler's statistics. The file monitor looks at its folders every 100 ms, so watching files costs 10 wakes
// a second; watching USB, with nothing plugged in, should cost none.

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { setTimeout: sleep } = require('node:timers/promises');

const SOURCES = [
  { name: 'nothing watched', options: {} },
  { name: 'files', options: { shouldMonitorFile: true } },
  { name: 'USB and files', options: { shouldMonitorUsb: true, shouldMonitorFile: true } },
];
const SETTLE_SECONDS = 1;
const IDLE_SECONDS = 5;

// Runs in the child: starts the manager, says so, and idles until its standard input ends.
function idle(options) {
  const { loadModule, useEventEmitter } = require('./support');
  const manager = new (useEventEmitter(loadModule()).WrappedZelmarDeviceManager)();
  manager.initialize(options);
  process.stdout.write('ready\n');
  process.stdin.on('end', () => manager.cleanUp());
  process.stdin.resume();
}

// The sums over the threads of the process. A thread that ends between two readings takes its counts with it.
function readThreads(pid) {
  let wakes = 0;
  let nanoseconds = 0;
  let threads = 0;
  for (const task of fs.readdirSync(`/proc/${pid}/task`)) {
    try {
      const status = fs.readFileSync(`/proc/${pid}/task/${task}/status`, 'utf8');
      const schedstat = fs.readFileSync(`/proc/${pid}/task/${task}/schedstat`, 'utf8');
      wakes += Number(/^voluntary_ctxt_switches:\s*(\d+)$/m.exec(status)[1]);
      nanoseconds += Number(schedstat.split(' ')[0]);
      threads += 1;
    } catch {
      // It has just ended.
    }
  }
  return { wakes, nanoseconds, threads };
}

async function measure(options) {
  const child = spawn(process.execPath, ['--eval', `(${idle})(${JSON.stringify(options)});`], {
    cwd: path.join(__dirname, '..', 'tests', 'js'),
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  const ended = new Promise((resolve, reject) => {
    child.on('error', reject);
    child.on('exit', (code, signal) => (code === 0 ? resolve() : reject(new Error(`ended with ${code ?? signal}`))));
  });
  try {
    await new Promise((resolve, reject) => {
      child.stdout.on('data', (data) => data.includes('ready') && resolve());
      ended.then(() => reject(new Error('ended before it was ready')), reject);
    });
    await sleep(SETTLE_SECONDS * 1000);
    const before = readThreads(child.pid);
    const start = performance.now();
    await sleep(IDLE_SECONDS * 1000);
    const after = readThreads(child.pid);
    const seconds = (performance.now() - start) / 1000;
    if (after.threads !== before.threads) {
      throw new Error(`its threads went from ${before.threads} to ${after.threads}`);
    }
    return {
      wakes: after.wakes - before.wakes,
      seconds,
      cpu: (after.nanoseconds - before.nanoseconds) / 1000 / seconds,
      threads: after.threads,
    };
  } finally {
    child.stdin.end();
    await ended;
  }
}

async function main() {
  if (!fs.existsSync('/proc/self/task')) {
    console.log('idle wakes: the system does not count them');
    return;
  }
  const results = [];
  for (const { name, options } of SOURCES) {
    const result = await measure(options);
    results.push(result);
    console.log(
      `idle, ${name}, no device: ${(result.wakes / result.seconds).toFixed(1)} wakes/s, ` +
        `${result.cpu.toFixed(0)} us/s CPU (${result.wakes} wakes of ${result.threads} threads in ` +
        `${result.seconds.toFixed(1)} s)`,
    );
  }
  const [none, files, usb] = results;
  const perSecond = (from, to) => ((to.wakes - from.wakes) / IDLE_SECONDS).toFixed(1);
  console.log(
    `idle wakes of watching USB with no device: ${perSecond(files, usb)} a second, beside the ` +
      `${perSecond(none, files)} of watching files`,
  );
}

main();
