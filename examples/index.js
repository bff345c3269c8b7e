'use strict';

// Creates a simulated audio bar, finds it, changes some of its settings, and hears it go.

const { once } = require('node:events');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const { useEventEmitter } = require('./events');

const zelmar = useEventEmitter(require('..'));

async function discoverSimulatedBar(manager, file) {
  await manager.generateMockDeviceFile({
    productType: 'qorb5',
    firmwareVersion: '3.1.4',
    firmwareBuildType: 'release',
    path: file,
  });

  const listChanged = once(manager, 'device-list-change');
  await manager.addMockDirectory(path.dirname(file));
  const [devices] = await listChanged;
  return devices[0];
}

function describe(device) {
  console.log(`Found ${device.getDeviceType()} ${device.getDeviceId()}`);
  console.log(`  firmware: ${device.getFirmwareVersion()} (${device.getFirmwareBuildType()})`);
  for (const { model, hardwareIdentifier } of device.getHardware()) {
    console.log(`  hardware: ${model} ${hardwareIdentifier}`);
  }
  console.log(`  properties: ${Object.keys(device.getCommands()).length}`);
}

async function change(device, name, value) {
  const before = await device.get(name);
  await device.set(name, value);
  console.log(`${name}:`, before, '->', await device.get(name));
}

async function main(manager, folder) {
  // With an options object, only the sources that it names are watched.
  manager.initialize({ shouldMonitorFile: true });

  const file = path.join(folder, 'bar.json');
  const device = await discoverSimulatedBar(manager, file);
  describe(device);

  await change(device, 'speaker_bass_level', 70);
  await change(device, 'speaker_treble_level', 35);
  await device.set('speaker_bass_level', 101).catch((error) => console.log(`Refused: ${error.details}`));

  const disconnected = once(device.connection(), 'disconnected');
  fs.rmSync(file); // Unplugs it.
  const [id] = await disconnected;
  console.log(`Event: disconnected ${id}`);
}

const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zelmar-example-'));
const manager = new zelmar.WrappedZelmarDeviceManager();

main(manager, folder).finally(() => {
  manager.cleanUp(); // Until then the manager keeps the process alive.
  fs.rmSync(folder, { recursive: true });
});
