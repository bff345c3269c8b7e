'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { setTimeout: sleep } = require('node:timers/promises');

const { useEventEmitter } = require('../../../examples/events');
const { remove } = require('./folders');
const { loadTestModule } = require('./modules');

/** Resolves with the first truthy result of `probe`, and rejects if a minute brings none. */
async function eventually(probe) {
  for (const deadline = Date.now() + 60_000; Date.now() < deadline; await sleep(5)) {
    const result = await probe();
    if (result) {
      return result;
    }
  }
  throw new Error(`This never came true: ${probe}`);
}

/** An array that gains `[name, payload]` for every event of `emitter` from now on. Its listeners still run. */
function recordEvents(emitter) {
  const events = [];
  const { emit } = emitter;
  emitter.emit = (name, payload) => {
    events.push([name, payload]);
    return emit.call(emitter, name, payload);
  };
  return events;
}

/**
 * Starts a manager whose objects are all EventEmitters, and waits for its devices.
 *
 * - `t`: the test at whose end to clean up. A scenario passes null, and calls `stop` itself.
 * - `simulated`: a simulated device for each entry, which is a product type or arguments of `generateMockDeviceFile`
 *   with a file `name` in place of the path. The firmware is a release 9.9.9 unless the entry says otherwise.
 * - `monitor`: more options for `initialize`, to find the test module's fakes; `fakes` is how many to wait for.
 * - `zelmar`: the module, if not the test module.
 *
 * Resolves to `{ zelmar, manager, devices, device, folder, files, simulate, stop }`. The fakes come first in `devices`,
 * then the simulated devices in the order given; `device` is the first. `await simulate(entry)` adds one more.
 */
async function startDevices(t, { simulated = [], monitor = {}, fakes = 0, zelmar = loadTestModule() } = {}) {
  if (monitor.shouldMonitorUDP && !zelmar.controls) {
    throw new Error('Only the test module keeps UDP on the loopback interface.');
  }
  useEventEmitter(zelmar);
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zelmar-'));
  const manager = new zelmar.WrappedZelmarDeviceManager();
  const devices = [];
  const files = [];

  function stop() {
    manager.cleanUp();
    remove(folder);
  }

  async function awaitNewDevice() {
    devices.push(await eventually(() => manager.getDevices().find((device) => !devices.includes(device))));
    return devices.at(-1);
  }

  function simulate(entry) {
    const { name, ...request } = typeof entry === 'string' ? { productType: entry } : entry;
    const file = path.join(folder, `${name ?? `${request.productType}-${files.length}`}.json`);
    files.push(file);
    const defaults = { firmwareVersion: '9.9.9', firmwareBuildType: 'release', pid: 0 };
    const result = manager.generateMockDeviceFile({ ...defaults, ...request, path: file });
    if (result instanceof TypeError) {
      throw result;
    }
    return awaitNewDevice();
  }

  t?.after(stop);
  manager.initialize({ shouldMonitorFile: true, ...monitor });
  while (devices.length < fakes) {
    await awaitNewDevice();
  }
  await manager.addMockDirectory(folder);
  for (const entry of simulated) {
    await simulate(entry);
  }
  return { zelmar, manager, devices, device: devices[0], folder, files, simulate, stop };
}

/** Unplugs the USB fake with this id when the test `t` ends. Returns the id. */
function unplugAfter(t, id) {
  t.after(() => loadTestModule().controls.unplug(id));
  return id;
}

/** As `startDevices`, for the USB fakes with these ids, which are unplugged when the test ends. */
function startOnUsb(t, ...ids) {
  ids.forEach((id) => unplugAfter(t, id));
  return startDevices(t, { monitor: { shouldMonitorUsb: true }, fakes: ids.length });
}

/** Lets `edit` change the document of a simulated device, and replaces its file in one step. */
function editDeviceFile(file, edit) {
  const document = JSON.parse(fs.readFileSync(file, 'utf8'));
  edit(document);
  fs.writeFileSync(`${file}.new`, JSON.stringify(document));
  for (let attempt = 1; ; attempt++) {
    try {
      return fs.renameSync(`${file}.new`, file);
    } catch (error) {
      // Windows refuses while the device happens to be reading the file.
      if (attempt === 1000) {
        throw error;
      }
    }
  }
}

module.exports = { editDeviceFile, eventually, recordEvents, startDevices, startOnUsb, unplugAfter, useEventEmitter };
