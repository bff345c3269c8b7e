'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');

const { eventually, startDevices } = require('./support');

// Each number as a device file may hold it, and the integer that it stands for, written plainly.
const numbers = [
  ['3e9', '3000000000'],
  ['-3.5e9', '-3500000000'],
  ['1e10', '10000000000'],
  ['7.9', '7'],
  ['-0.5', '0'],
  ['1e308', '18446744073709551615'],
];

const countKeys = ['VEXA_SystemHub_count', 'VEXA_AudioBar_count', 'VEXA_MicPod_count'];

// A manufacturing QORB9 reads each of these from a generator of another kind; N is the number under test.
const generators = {
  core_temperature: '["randomRange", N, N]',
  core1_temperature: '["unsignedRandomRange", N, N]',
  gpio_status: '["randomByte", N, N]',
  poe0_status: '["randomBytes", 2, N, N]',
  poe1_status: '["randomBytes", N, 1, 1]',
  test_eeprom: '["byteSequence", 2, N, 5]',
  aux_in_detect: '["byteSequence", N, 1, 2, 3, 4, 5, 6, 7]',
  test_emmc: '["wordSequence", 2, 1, N]',
  core_max_temperature: '["dwordSequence", 1, N]',
};

const stateKey = (name) => name.replace(/_(.)/g, (_, letter) => letter.toUpperCase());

// The files of a hub for each count, and of a QORB9 with the generators, with the number written as given. Their texts,
// since JSON.stringify would write every number plainly.
function files(number) {
  const texts = {};
  for (const key of countKeys) {
    const counts = { VEXA_SystemHub_count: 1, VEXA_AudioBar_count: 2, VEXA_MicPod_count: 1 };
    const members = Object.entries(counts).map(([name, count]) => `"${name}": ${name === key ? number : count}`);
    texts[key] =
      `{"type": "VEXA_SystemHub", "buildType": "release", "serialNumber": "${key}", ${members.join(', ')}, ` +
      '"state": {"firmwareVersion": "9.9.9"}}';
  }
  const dynamic = Object.entries(generators).map(([name, generator]) => {
    return `"/${stateKey(name)}": ${generator.replaceAll('N', number)}`;
  });
  texts.generators =
    '{"type": "qorb9", "buildType": "manufacturing", "serialNumber": "generators", "state": {"firmwareVersion": ' +
    '"9.9.9", "testEeprom": 0, "auxInDetect": 0, "testEmmc": 0, "coreMaxTemperature": 0}, ' +
    `"dynamicProperties": {${dynamic.join(', ')}}}`;
  return texts;
}

// What a hub's counts decide is read once; a generator is read three times, since a sequence moves on.
async function readAll(device) {
  const generated = device.getDeviceId() === 'generators';
  const names = generated ? Object.keys(generators) : ['device_status', 'vexa_geometry_info', 'serial_number'];
  const reads = {};
  for (const name of names) {
    reads[name] = [];
    for (let i = 0; i < (generated ? 3 : 1); i++) {
      reads[name].push(await device.get(name).then(JSON.stringify, (reason) => `rejected: ${reason}`));
    }
  }
  return reads;
}

// Every device of the files by its id, which is its file's name: its type, hardware and reads, from a new manager.
async function describe(texts) {
  const { manager, folder, stop } = await startDevices(null);
  try {
    for (const [name, text] of Object.entries(texts)) {
      fs.writeFileSync(path.join(folder, `${name}.json`), text);
    }
    const count = Object.keys(texts).length;
    const devices = await eventually(() => manager.getDevices().length === count && manager.getDevices());
    const descriptions = {};
    for (const device of devices) {
      const id = device.getDeviceId();
      // The components other than the device draw their identifiers at random.
      const hardware = device.getHardware().map(({ hardwareIdentifier, hardwareIdentifierType, model, portNumber }) => {
        const named = hardwareIdentifier ? 'named' : 'unnamed';
        const identifier = hardwareIdentifier === id.toUpperCase() ? 'itself' : named;
        return { identifier, hardwareIdentifierType, model, portNumber };
      });
      descriptions[id] = { type: device.getDeviceType(), hardware, reads: await readAll(device) };
    }
    return descriptions;
  } finally {
    stop();
  }
}

test('a number with a fraction or an exponent reads as the integer it truncates to, written plainly', async (t) => {
  for (const [written, plainly] of numbers) {
    await t.test(written, async () => {
      assert.deepEqual(await describe(files(written)), await describe(files(plainly)));
    });
  }
});
