'use strict';

const assert = require('node:assert/strict');
const { test } = require('node:test');

const { eventually, loadTestModule, recordEvents, startDevices } = require('./support');

const { controls } = loadTestModule();

// A hub that answers slowly on a busy machine must not count as gone.
controls.setClockFactors({ timeout: 2 });

const MIXER = [2, 12];
const hex = (text) => Buffer.from(text.replaceAll(' ', ''), 'hex');
const usbStatus = (...value) => controls.hubEvent(5, 21, Buffer.from(value));

async function startHub(t, prepare = () => {}) {
  const hub = controls.startHub();
  t.after(hub.stop);
  prepare(hub);
  const { manager, device } = await startDevices(t, { monitor: { shouldMonitorUDP: true }, fakes: 1 });
  await eventually(() => hub.greetings() > 0); // Until then its events have nowhere to go.
  return { hub, manager, device };
}

test('a hub is found, and lists what is on its ports', async (t) => {
  const { device } = await startHub(t, (hub) => {
    hub.attach(0, 'bar', 'BAR000000000001');
    hub.attach(2, 'pod', 'POD000000000001');
  });

  assert.deepEqual([device.getDeviceType(), device.getFirmwareVersion()], ['VEXA', '2.1.345']);
  assert.deepEqual(
    device.getHardware().map(({ hardwareIdentifier, portNumber }) => [hardwareIdentifier, portNumber]),
    [
      ['HUB000000000001', undefined],
      ['BAR000000000001', 1],
      ['POD000000000001', 3],
    ],
  );
});

test('the version of an eMMC partition is asked for by its name', async (t) => {
  const EMMC_VERSION = [0, 15];
  const { hub, device } = await startHub(t, (fake) => fake.acknowledge(...EMMC_VERSION, hex('0200 0001 0105 0001ba68')));

  assert.deepEqual(await device.getFirmwareVersionEmmc('App2'), { string: '1.261.113256' });
  assert.deepEqual(hub.payloads(...EMMC_VERSION).at(-1), hex('02 00'));
});

test('the array is muted through the mixer, whose answers nobody else can give', async (t) => {
  const { hub, device } = await startHub(t, (fake) => fake.acknowledge(...MIXER));
  const audienceMuted = hex('f002 01');
  const successWithMutedProfile = hex('0801 2203 f00201');
  const failure = hex('1202 6e6f');
  async function answerRequest(index) {
    const request = await eventually(() => hub.payloads(...MIXER)[index]);
    hub.pushFromElsewhere(controls.hubEvent(...MIXER, failure));
    hub.push(controls.hubEvent(...MIXER, successWithMutedProfile));
    return request;
  }

  const [, set] = await Promise.all([device.set('microphone_array_mute', 1), answerRequest(0)]);
  const [muted, get] = await Promise.all([device.get('microphone_array_mute'), answerRequest(1)]);

  assert.ok(set.includes('aux_in_1') && set.includes(audienceMuted), set.toString('hex'));
  assert.deepEqual(get, Buffer.concat([hex('1a0a 0a08'), Buffer.from('aux_in_1')]));
  assert.deepEqual(muted, { number: 1, string: 'true' });
});

test('status events keep coming after empty, oversize, malformed and foreign datagrams', async (t) => {
  const { hub, device } = await startHub(t);
  const events = recordEvents(device.status());
  const disturbances = [
    () => hub.push(Buffer.alloc(0)),
    () => hub.push(Buffer.alloc(4000, 0xcc)),
    () => hub.push(usbStatus(0).subarray(0, 7)),
    () => hub.push(usbStatus()),
    () => hub.pushFromElsewhere(usbStatus(0)),
  ];

  for (const disturb of disturbances) {
    disturb();
    hub.push(usbStatus(1));
  }

  await eventually(() => events.length >= disturbances.length);
  assert.deepEqual(events, Array(disturbances.length).fill(['usb-connected', true]));
});

test('a hub that falls silent leaves, and returns as the same device with its events', async (t) => {
  const { hub, manager, device } = await startHub(t);
  const lists = recordEvents(manager);
  const connection = recordEvents(device.connection());
  const status = recordEvents(device.status());

  hub.setSilent(true);
  await eventually(() => lists.at(-1)?.[1].length === 0);
  assert.equal(device.isConnected(), false);
  hub.setSilent(false);
  await eventually(() => lists.at(-1)[1].length === 1 && hub.greetings() > 1);
  hub.push(usbStatus(0));
  await eventually(() => status.length > 0);

  assert.equal(lists.at(-1)[1][0], device);
  assert.deepEqual(connection, [
    ['disconnected', 'HUB000000000001'],
    ['connected', 'HUB000000000001'],
  ]);
  assert.deepEqual(status, [['usb-connected', false]]);
});

test('concurrent mute sets leave the hub as the last one that succeeded asked', async (t) => {
  const MUTE = [1, 17];
  // A slow hub, so that each set has its answer well before the next one does.
  const { hub, device } = await startHub(t, (fake) => fake.holdBack(...MUTE, 20, 'always'));

  for (const values of [
    [1, 1],
    [1, 0, 1, 0],
    [0, 0, 1, 1, 0, 0],
  ]) {
    const succeeded = [];
    const sets = values.map((value) => device.set('microphone_mute', value).then(() => succeeded.push(value)));
    await Promise.allSettled(sets);
    assert.ok(succeeded.length > 0);
    assert.equal(hub.isMuted(), succeeded.at(-1) === 1, `${values} succeeded as ${succeeded}`);
  }

  // A toggle that takes effect and says nothing must not be sent again, which would undo it.
  const wanted = hub.isMuted() ? 0 : 1;
  hub.holdBack(1, 0, 'lost');
  assert.equal(await device.set('microphone_mute', wanted), 'success');
  assert.equal(hub.isMuted(), wanted === 1);
});

test('a late reply never answers a later routed request', async (t) => {
  const TREBLE = [8, 4];
  const VERSION = [0, 1];
  const { hub, device } = await startHub(t, (fake) => {
    fake.attach(2, 'bar', 'BAR000000000003');
    fake.acknowledge(...TREBLE, Buffer.from([40]));
  });
  // A read gives up after five time-outs of 250 ms; the treble's first reply comes after that, while the version's
  // request waits for its own reply.
  controls.setClockFactors({ timeout: 0.5 });
  t.after(() => controls.setClockFactors({ timeout: 2 }));
  hub.holdBack(...TREBLE, 1600);
  hub.holdBack(...VERSION, 700);

  const treble = device.get('speaker_treble_level');
  await eventually(() => hub.payloads(...TREBLE).length > 0);
  const version = device.get('firmware_version_bar_2');

  assert.deepEqual(await version, { string: '2.1.345' });
  assert.deepEqual(await treble, { number: 40 });
});

test('a hub whose identity reply takes 330 ms is found', async (t) => {
  // The real lengths, so that each reply comes after the try that asked for it, and during the pause before the next.
  controls.setClockFactors({ pause: 1, timeout: 1 });
  t.after(() => controls.setClockFactors({ timeout: 2 }));
  const { device } = await startHub(t, (hub) => hub.answerProbesAfter(330));

  assert.equal(device.getDeviceId(), 'HUB000000000001');
});
