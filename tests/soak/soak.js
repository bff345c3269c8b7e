'use strict';

// soak.js [seconds] [seed]: devices of every kind come and go while an application uses them at random, in rounds that
// each end with `cleanUp`. Fails on a crash, a hang, anything left unsettled, and growth from round to round. The seed
// repeats the choices, though not the timing that they meet. It reports on standard error, as the module itself has
// much to say on standard output.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { setTimeout: sleep } = require('node:timers/promises');
const { Worker } = require('node:worker_threads');

const { eventually, loadTestModule, useEventEmitter } = require('../js/support');
const { makePackage } = require('../js/support/firmware');

const [seconds = 600, seed = Date.now() % 1e6] = process.argv.slice(2).map(Number);

const MAX_UNSETTLED = 24;
const MAX_RESET_WAITS = 50;
const PATIENCE_MS = 120_000;
const MEMORY_SLACK_KB = 1024;
const FINAL_PHASES = ['complete', 'failure', 'abandoned', 'canceled'];
const SIMULATED = ['qorb5', 'qorb7', 'qorb7s', 'qorb9', 'visk8', 'generic-uvc', 'halvemere'];
const GENERIC_CAMERA = { vid: 0x4c87, pid: 77 };

const zelmar = loadTestModule();
const { controls } = zelmar;

let randomState = seed;
function below(limit) {
  randomState = (Math.imul(randomState, 1664525) + 1013904223) >>> 0;
  return Math.floor((randomState / 2 ** 32) * limit);
}
const pick = (choices) => choices[below(choices.length)];
const oneIn = (count) => below(count) === 0;

const tally = {};
const count = (what) => (tally[what] = (tally[what] ?? 0) + 1);

/** Returns a function that names the step which begins. A step that never ends, even a blocking one, is fatal. */
function startWatchdog() {
  function watch(patience) {
    let timer;
    require('node:worker_threads').parentPort.on('message', (step) => {
      clearTimeout(timer);
      timer = setTimeout(() => {
        require('node:fs').writeSync(2, `Stuck in: ${step}\n`);
        process.kill(process.pid, 'SIGKILL');
      }, patience);
    });
  }
  const worker = new Worker(`(${watch})(${PATIENCE_MS})`, { eval: true });
  worker.unref();
  return (step) => worker.postMessage(step);
}
const begin = startWatchdog();

/** A function that connects something if it is away, and else takes it away through what `connect` returned. */
function comesAndGoes(connect) {
  let disconnect = null;
  return (present = !disconnect) => {
    if (present) {
      disconnect ??= connect();
    } else {
      disconnect?.();
      disconnect = null;
    }
  };
}

const onUsb = (...plugs) =>
  comesAndGoes(() => {
    const id = pick(plugs)();
    return () => controls.unplug(id);
  });

function inFolder(folder, productType) {
  const file = path.join(folder, `${productType}.json`);
  const firmware = { firmwareVersion: '9.9.9', firmwareBuildType: 'release' };
  new zelmar.WrappedZelmarDeviceManager().generateMockDeviceFile({ ...firmware, productType, path: file, pid: 77 });
  const document = fs.readFileSync(file);

  // Windows refuses either while the device happens to have the file open.
  return comesAndGoes(() => {
    fs.promises.writeFile(file, document).catch(() => {});
    return () => fs.promises.rm(file).catch(() => {});
  });
}

/** What the application can do to a device. Each gives a promise, an operation, or a result that is not looked at. */
const USES = {
  get: (device) => device.get(pick(['up_time', ...Object.keys(device.getCommands())])),
  set(device) {
    const writable = Object.values(device.getCommands()).filter((command) => command.writable);
    const { commandname = 'time', min = 0, max = 1 } = pick(writable) ?? {};
    return device.set(commandname, min + below(max - min + 2));
  },
  describe: (device) => [device.getHardware(), device.isDefaultAudioDevice(), device.status(), device.connection()],
  resetSettings: (device) => device.resetAudioSettings(),
  readRegistration: (device) => device.readIotRegistration(),
  writeRegistration: (device) =>
    device.writeIotRegistration(pick(['', JSON.stringify({ accessKey: 'k'.repeat(44), deviceId: 'i'.repeat(36) })])),
  load: (device) => device.loadFirmware(makePackage(pick([300, 3 << 16])), !oneIn(3), oneIn(2)),
  tone: (device) => device.playTestTone(),
  calibrate: (device) => (oneIn(2) ? device.fastCalibrate() : device.fastCalibrateWithStatus()),
  monitor: (device) => device.voiceAmpMicRmsMonitor(),
};
const WEIGHTED_USES = [...Object.keys(USES), ...Array(12).fill(['get', 'set']).flat()];

/** The time from one `initialize` to its `cleanUp`. */
class Round {
  hub = controls.startHub();
  devices = []; // Also those that have left.
  cancellable = [];
  promises = new Set();
  operations = new Set();

  constructor(manager, folder, sources) {
    this.manager = manager;
    this.folder = folder;
    this.hub.attach(0, 'bar', 'BAR000000000009');
    this.sources = [
      ...sources,
      comesAndGoes(() => {
        this.hub.setSilent(false);
        return () => this.hub.setSilent(true);
      }),
      comesAndGoes(() => {
        this.server = controls.startMockServer();
        this.server.addDevice(pick(['qorb5', 'qorb9', 'VEXA_SystemHub']));
        manager.addMockServerSession(this.server);
        this.server.misbehave('', ...Array.from({ length: below(4) }, () => pick(['pieces', 'garbage', 'hang-up'])));
        return this.server.stop;
      }),
    ];
  }

  async play() {
    begin('initialize');
    this.manager.on('device-list-change', (devices) => (this.devices = [...new Set([...this.devices, ...devices])]));
    this.manager.initialize();
    this.manager.addMockDirectory(this.folder);
    this.sources.forEach((source) => source(!oneIn(4)));

    for (let steps = pick([0, 10, 100, 300, 1000]); steps > 0; steps--) {
      this.step();
      await sleep(below(8));
    }

    // `cleanUp` silences operations, so only a round that waits for them shows that they end.
    if (oneIn(3)) {
      await this.awaitEnd(this.operations);
    }
    begin('cleanUp');
    this.manager.cleanUp();
    this.manager.removeAllListeners();
    this.use();
    await this.awaitEnd(this.promises);
    this.hub.stop();
    this.server?.stop();
  }

  step() {
    begin('a change of devices');
    if (oneIn(12)) {
      pick(this.sources)();
      count('came or went');
    } else if (oneIn(15)) {
      pick(this.cancellable.slice(-4))?.cancel();
    } else if (oneIn(15)) {
      this.hub.push(controls.hubEvent(5, 21, Buffer.from([below(2)])));
    } else if (oneIn(100)) {
      this.manager[oneIn(3) ? 'removeManagedUvcProducts' : 'addManagedUvcProducts']([GENERIC_CAMERA]);
      gc();
    } else if (this.promises.size < MAX_UNSETTLED) {
      this.use();
    }
  }

  use() {
    const connected = oneIn(10) ? [] : (this.manager.getDevices() ?? []);
    const device = pick(connected.length > 0 ? connected : this.devices);
    const name = pick(WEIGHTED_USES);
    begin(name);
    try {
      if (device) {
        this.follow(name, device.getDeviceType(), USES[name](device));
      }
    } catch (error) {
      assert.match(error.message, /no active connection/);
    }
  }

  follow(name, deviceType, result) {
    const entry = { name, deviceType };
    if (result instanceof Promise) {
      this.promises.add(entry);
      result
        .then(
          () => count(`${name} resolved`),
          () => count(`${name} rejected`),
        )
        .then(() => this.promises.delete(entry));
    } else if (result.on && name !== 'monitor') {
      let waits = 0;
      this.operations.add(entry);
      result.on('data', ({ phase }) => {
        entry.phase = phase;
        // A load waits for its device for as long as the application does, and a fake bar does not restart by itself.
        if (phase === 'resetting' && ++waits === MAX_RESET_WAITS) {
          result.cancel();
        }
        if (FINAL_PHASES.includes(phase)) {
          count(`${name} ${phase}`);
          this.operations.delete(entry);
        }
      });
    }
    if (result.cancel) {
      this.cancellable.push(result);
    }
  }

  async awaitEnd(unsettled) {
    for (let left = Infinity; unsettled.size > 0; await sleep(5)) {
      if (unsettled.size < left) {
        left = unsettled.size;
        begin(`the wait for ${JSON.stringify([...unsettled])}`);
      }
    }
  }
}

function measure() {
  gc();
  const entries = (folder) => (process.platform === 'linux' ? fs.readdirSync(folder).length : 0);
  return {
    threads: entries('/proc/self/task'),
    handles: entries('/proc/self/fd') + controls.openUsbHandles(),
    kilobytes: Math.round((controls.allocatedBytes() + process.memoryUsage().heapUsed) / 1024),
  };
}

/** A thread that has been joined is still listed for a moment. */
function measureAtRest(before) {
  return eventually(() => {
    const now = measure();
    return (!before || (now.threads <= before.threads && now.handles <= before.handles)) && now;
  }).catch(() => assert.fail(`Threads or handles were left behind: ${JSON.stringify(measure())}`));
}

async function soak(folder) {
  const sources = [
    ...SIMULATED.map((productType) => inFolder(folder, productType)),
    onUsb(() => controls.plugBarWithFlash(1)),
    onUsb(controls.plugBarWithFiles, () => controls.plugBarWithFlash(2)),
    onUsb(() => controls.plugBar({ pid: 3, ucp: true })),
    onUsb(() => controls.plugCamera({ vid: 0x4c87, pid: 0x11, serial: 'CAM1' })),
    onUsb(() => controls.plugCamera({ ...GENERIC_CAMERA, serial: 'CAM2' })),
  ];

  const samples = [];
  let manager = null;
  for (const end = Date.now() + seconds * 1000; Date.now() < end; ) {
    manager = manager && oneIn(2) ? manager : new zelmar.WrappedZelmarDeviceManager();
    await new Round(manager, folder, sources).play();
    samples.push(await measureAtRest(samples.at(-1)));
    console.error(`round ${samples.length}:`, samples.at(-1));
  }
  console.error(Object.fromEntries(Object.entries(tally).sort()));

  // What the fakes have recorded, and what awaits collection, varies. A leak raises even the lowest figure.
  const lowest = (some) => Math.min(...some.map(({ kilobytes }) => kilobytes));
  const third = Math.ceil(samples.length / 3);
  const growth = lowest(samples.slice(-third)) - lowest(samples.slice(-2 * third));
  assert.ok(growth <= MEMORY_SLACK_KB, `Memory grew by ${growth} kB in the last third.`);
}

console.error(`Soaking for ${seconds} s with seed ${seed}.`);
useEventEmitter(zelmar);
const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zelmar-'));
process.on('exit', () => fs.rmSync(folder, { recursive: true, force: true, maxRetries: 10 }));
soak(folder);
