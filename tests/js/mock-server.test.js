'use strict';

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { setTimeout: sleep } = require('node:timers/promises');

const { eventually, loadTestModule, recordEvents, startDevices } = require('./support');

const { controls } = loadTestModule();

// One slow reply makes every device leave, so no time-out may pass unless a test wants it to.
const PATIENT = { timeout: 50 };

async function startSession(t, ...types) {
  controls.setClockFactors(PATIENT);
  const { manager } = await startDevices(t);
  const server = controls.startMockServer();
  t.after(server.stop);
  const ids = types.map((type) => server.addDevice(type));
  await manager.addMockServerSession(server);
  return { manager, server, ids, device: manager.getDevices()[0] };
}

const read = async (device, name) => (await device.get(name)).number;

// Takes several requests, whose answers all differ, so it fails if the replies are out of step.
async function assertServed(device) {
  await device.set('speaker_treble_level', 7);
  assert.deepEqual([await read(device, 'speaker_treble_level'), await read(device, 'speaker_bass_level')], [7, 25]);
}

test('a session lists the devices of its server, and serves their gets and sets', async (t) => {
  const { manager, server, ids } = await startSession(t, 'qorb5', 'qorb9', 'VEXA_SystemHub');
  const devices = manager.getDevices();
  assert.deepEqual(
    devices.map((device) => device.getDeviceType()),
    ['qorb5', 'qorb9', 'VEXA'],
  );

  const bars = devices.slice(0, 2);
  await Promise.all(bars.map((device, index) => device.set('speaker_bass_level', 40 + index)));

  assert.deepEqual(await Promise.all(bars.map((device) => read(device, 'speaker_bass_level'))), [40, 41]);
  assert.equal(Number(server.document(ids[0]).state.speakerBassLevel), 40);
  assert.equal((await devices[2].get('serial_number')).string, server.document(ids[2]).serialNumber);
});

test('replies may come in pieces', async (t) => {
  const { server, device } = await startSession(t, 'qorb5');
  server.misbehave('speaker', ...Array(100).fill('pieces'));

  await assertServed(device);
  assert.ok(server.faultsLeft() < 100);
});

test('a reply that comes after its time-out does not answer the next request', async (t) => {
  const { server, device } = await startSession(t, 'qorb5');
  controls.setClockFactors({ timeout: 2 }); // 1.6 s for a request to a device.
  // The first request only looks for the value. A whole reply to the next would hide behind the late one.
  server.misbehave('speakerBassLevel', 'late', 'pieces', 'pieces');
  const written = device.set('speaker_bass_level', 33);
  await eventually(() => server.faultsLeft() < 3);

  await sleep(800);
  controls.setClockFactors(PATIENT);
  await sleep(1600);
  server.releaseLateReply();

  await written;
  assert.equal(await read(device, 'speaker_bass_level'), 33);
});

for (const [fault, connections] of [
  ['garbage', 1],
  ['hang-up', 2],
]) {
  test(`a session goes on after ${fault} in place of a reply`, async (t) => {
    const { server, device } = await startSession(t, 'qorb5');
    controls.setClockFactors({ timeout: 3 }); // Garbage is waited out.
    server.misbehave('speakerBassLevel', fault);

    await Promise.allSettled([device.get('speaker_bass_level')]);

    assert.equal(server.faultsLeft(), 0);
    await assertServed(device);
    assert.equal(server.connectionsAccepted(), connections);
  });
}

test('after a failed scan the devices leave, and return as the same objects', async (t) => {
  const { manager, server, device } = await startSession(t, 'qorb5');
  const events = recordEvents(device.connection());

  server.misbehave('', 'hang-up');
  await eventually(() => events.length >= 2);

  assert.deepEqual(
    events.map(([name]) => name),
    ['disconnected', 'connected'],
  );
  assert.equal(manager.getDevices()[0], device);
  await assertServed(device);
});
