'use strict';

// Creates a simulated audio bar, finds it, changes some of its settings, and hears it go.

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const { useEventEmitter } = require('./events');

/** @import { WrappedZelmarDevice } from 'zelmar-device-library' */
/** @import {} from 'zelmar-device-library/listeners' */

const zelmar = useEventEmitter(require('zelmar-device-library'));

const manager = new zelmar.WrappedZelmarDeviceManager();
const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zelmar-example-'));
const file = path.join(folder, 'bar.json');

async function discoverSimulatedBar() {
  await manager.generateMockDeviceFile({
    productType: 'qorb5',
    firmwareVersion: '3.1.4',
    firmwareBuildType: 'release',
    path: file,
  });

  /** @type {Promise<WrappedZelmarDevice[]>} */
  const listChanged = new Promise((resolve) => manager.once('device-list-change', resolve));
  await manager.addMockDirectory(folder);
  const [device] = await listChanged;
  return device;
}

/** @param {WrappedZelmarDevice} device */
function describe(device) {
  console.log(`Found ${device.getDeviceType()} ${device.getDeviceId()}`);
  console.log(`  firmware: ${device.getFirmwareVersion()} (${device.getFirmwareBuildType()})`);
  for (const { model, hardwareIdentifier } of device.getHardware()) {
    console.log(`  hardware: ${model} ${hardwareIdentifier}`);
  }
  console.log(`  properties: ${Object.keys(device.getCommands()).length}`);
}

/**
 * @param {WrappedZelmarDevice} device
 * @param {string} name
 * @param {number} value
 */
async function change(device, name, value) {
  const before = await device.get(name);
  await device.set(name, value);
  console.log(`${name}:`, before, '->', await device.get(name));
}

async function main() {
  // With an options object, only the sources that it names are watched.
  manager.initialize({ shouldMonitorFile: true });

  const device = await discoverSimulatedBar();
  describe(device);

  await change(device, 'speaker_bass_level', 70);
  await change(device, 'speaker_treble_level', 35);
  await change(device, 'speaker_bass_level', 101).catch((error) => console.log(`Refused: ${error.details}`));

  const disconnected = new Promise((resolve) => device.connection().once('disconnected', resolve));
  fs.rmSync(file, { maxRetries: 10 }); // Unplugs it. Windows refuses while the file is being read.
  console.log(`Event: disconnected ${await disconnected}`);
}

main().finally(() => {
  manager.cleanUp(); // Until then the manager keeps the process alive.
  fs.rmSync(folder, { recursive: true });
});
