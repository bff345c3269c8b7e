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

test("a self-test on a server's device gives its results from the first one, also when started again", async (t) => {
  controls.setClockFactors(PATIENT);
  const { manager } = await startDevices(t);
  const server = controls.startMockServer();
  t.after(server.stop);
  const id = server.addDevice('qorb9', 'manufacturing');
  await manager.addMockServerSession(server);
  const [device] = manager.getDevices();
  const results = async (name, count) => {
    const values = [];
    while (values.length < count) {
      values.push(await read(device, name));
    }
    return values;
  };

  // Its answer to the set comes from the self-test already, but must leave the first result to the next read.
  assert.equal(await device.set('test_eeprom', 1), 'success');
  assert.equal(server.document(id).state.testEeprom, 0);
  assert.deepEqual(await results('test_eeprom', 2), [1, 128]);
  assert.equal(await device.set('test_eeprom', 1), 'success');
  assert.deepEqual(await results('test_eeprom', 4), [1, 128, 6, 0]);
  assert.equal(await device.set('test_emmc', 1), 'success');
  assert.deepEqual(await results('test_emmc', 4), [1, 32768, 4096, 0]);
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

const storedBass = (server, id) => Number(server.document(id).state.speakerBassLevel);

// Enough faults for every send of the request, resends included.
const always = (fault) => Array(100).fill(fault);

// A property of each protocol: a bar's "config" channel confirms a set by its echo, a hub's "uniconnect" does not.
const PROPERTIES = [
  { type: 'qorb5', name: 'speaker_bass_level', key: 'speakerBassLevel', values: [20, 40] },
  { type: 'VEXA_SystemHub', name: 'speaker_mute', key: 'speakerMute', values: [0, 1] },
];

for (const { type, name, key, values } of PROPERTIES) {
  for (const [fault, faults] of [
    ['refuse', always('refuse')],
    ['decline', always(['none', 'decline']).flat()], // A set asks whether the value exists, then stores it.
    ['silence', always('silence')],
  ]) {
    test(`a set on ${type} that the server answers with ${fault} rejects and changes nothing`, async (t) => {
      const { server, device, ids } = await startSession(t, type);
      await device.set(name, values[0]);
      const before = server.document(ids[0]).state[key];
      controls.setClockFactors({});
      server.misbehave(key, ...faults);

      const error = await device.set(name, values[1]).then(assert.fail, (reason) => reason);
      assert.equal(error.message, 'Failed to set value.');
      assert.match(error.details, /: Error\w+$/);

      server.misbehave('');
      controls.setClockFactors(PATIENT);
      assert.equal(server.document(ids[0]).state[key], before);
      assert.equal(await read(device, name), values[0]);
    });
  }

  for (const fault of ['refuse', 'decline', 'lost', 'cut', 'garbage']) {
    test(`a get on ${type} that the server answers with ${fault} rejects, and names its reason`, async (t) => {
      const { server, device, ids } = await startSession(t, type);
      await device.set(name, values[1]);
      const before = server.document(ids[0]).state[key];
      controls.setClockFactors({});
      server.misbehave(key, ...always(fault));

      const reason = await device.get(name).then(assert.fail, (text) => text);
      assert.match(reason, /^Error\w+$/);

      server.misbehave('');
      controls.setClockFactors(PATIENT);
      assert.equal(server.document(ids[0]).state[key], before);
      assert.equal(await read(device, name), values[1]);
    });
  }
}

test('a lost answer to whether a value exists changes no stored value', async (t) => {
  const { server, device, ids } = await startSession(t, 'qorb5');
  await device.set('speaker_bass_level', 21);
  controls.setClockFactors({});
  server.misbehave('speakerBassLevel', 'lost');

  assert.equal(await read(device, 'speaker_bass_level'), 21);
  assert.equal(server.faultsLeft(), 0);
  assert.equal(storedBass(server, ids[0]), 21);
});

// A server may refuse a command that does not fit its state in the client's state, as the protocol has it, or in its own.
const REFUSALS = ['client', 'server'];

// The server carries out the opening or the closing, and its answer is lost: with the connection, for good, or it
// comes 2 s late. The fake keeps a device open over a new connection.
for (const refusals of REFUSALS) {
  for (const command of ['open-device', 'close-device']) {
    for (const fault of ['vanish', 'lost', 'late']) {
      test(`after ${fault} for the answer to ${command}, refused in the ${refusals}'s state, every device is served within seconds`, async (t) => {
        const { manager, server, ids } = await startSession(t, 'qorb5', 'qorb9', 'VEXA_SystemHub');
        server.refuseIn(refusals);
        const devices = manager.getDevices();
        await devices[0].set('speaker_treble_level', 3);
        const connectionEvents = devices.map((device) => recordEvents(device.connection()));
        controls.setClockFactors({ timeout: 2 }); // A lost answer is given up after 0.6 s.
        server.misbehaveOn(command, fault);

        await Promise.allSettled([devices[0].get('speaker_bass_level')]);
        await eventually(() => server.faultsLeft() === 0);
        const lost = Date.now();
        const late = fault === 'late' && sleep(2000).then(() => server.releaseLateReply());
        try {
          assert.equal(await read(devices[0], 'speaker_treble_level'), 3);
          const recovered = Date.now() - lost;
          assert.ok(recovered < 4000, `served again after ${recovered} ms`);
          assert.equal(await read(devices[1], 'speaker_bass_level'), storedBass(server, ids[1]));
          assert.equal((await devices[2].get('serial_number')).string, server.document(ids[2]).serialNumber);
        } finally {
          await late;
        }
        await assertServed(devices[0]);

        assert.deepEqual(connectionEvents.flat(), []);
        assert.deepEqual(manager.getDevices(), devices);
      });
    }
  }
}

// A server may close the device of a connection that ends, where the fake keeps it open for the session.
for (const refusals of REFUSALS) {
  test(`after a server that closes the device of a lost connection hangs up on a request, refusing in the ${refusals}'s state, the device is served within seconds`, async (t) => {
    const { manager, server, device } = await startSession(t, 'qorb5', 'qorb5');
    server.refuseIn(refusals);
    server.closeDevicesOnHangUp();
    await device.set('speaker_treble_level', 3);
    const connectionEvents = manager.getDevices().map((each) => recordEvents(each.connection()));
    controls.setClockFactors({ timeout: 2 });
    server.misbehave('speakerTrebleLevel', 'hang-up');

    const started = Date.now();
    await Promise.allSettled([device.get('speaker_treble_level')]);
    assert.equal(await read(device, 'speaker_treble_level'), 3);
    const recovered = Date.now() - started;
    assert.ok(recovered < 4000, `served again after ${recovered} ms`);
    await assertServed(device);
    await assertServed(manager.getDevices()[1]);
    assert.deepEqual(connectionEvents.flat(), []);
  });
}

// A server may close an open device by itself, as when the device goes away for a moment; then it refuses the
// requests to it, and the closing.
for (const refusals of REFUSALS) {
  test(`after the server closes an open device by itself, refusing in the ${refusals}'s state, the devices are served within seconds`, async (t) => {
    const { manager, server, device } = await startSession(t, 'qorb5', 'qorb5');
    server.refuseIn(refusals);
    await device.set('speaker_treble_level', 3);
    const devices = manager.getDevices();
    const connectionEvents = devices.map((each) => recordEvents(each.connection()));
    controls.setClockFactors({ timeout: 2 }); // A refusal in the server's state is waited out.
    server.misbehave('speakerTrebleLevel', 'abandon');

    const started = Date.now();
    await Promise.allSettled([device.get('speaker_treble_level')]);
    assert.equal(server.faultsLeft(), 0);
    assert.equal(await read(device, 'speaker_treble_level'), 3);
    const recovered = Date.now() - started;
    assert.ok(recovered < 4000, `served again after ${recovered} ms`);
    await assertServed(devices[1]);
    assert.deepEqual(connectionEvents.flat(), []);
    assert.deepEqual(manager.getDevices(), devices);
  });
}

test('a session whose server never lets it close its device is replaced by a new session', async (t) => {
  const { manager, server, device } = await startSession(t, 'qorb5');
  await device.set('speaker_treble_level', 3);
  const events = recordEvents(device.connection());
  server.refuseClosingsOfPresentSessions();
  await Promise.allSettled([device.get('speaker_bass_level')]);
  await eventually(() => manager.getDevices().length === 0);

  await manager.addMockServerSession(server);
  await eventually(() => manager.getDevices().length === 1 && events.length >= 2);
  assert.equal(manager.getDevices()[0], device);
  assert.deepEqual(
    events.map(([name]) => name),
    ['disconnected', 'connected'],
  );
  assert.equal(await read(device, 'speaker_treble_level'), 3);
  await assertServed(device);
});

for (const refusals of REFUSALS) {
  test(`after the server forgot the session, refusing in the ${refusals}'s state, a new session brings its devices back`, async (t) => {
    const { manager, server, device } = await startSession(t, 'qorb5');
    server.refuseIn(refusals);
    const events = recordEvents(device.connection());
    server.restart();
    await eventually(() => manager.getDevices().length === 0);

    await manager.addMockServerSession(server);
    await eventually(() => manager.getDevices().length === 1 && events.length >= 2);
    assert.equal(manager.getDevices()[0], device);
    assert.deepEqual(
      events.map(([name]) => name),
      ['disconnected', 'connected'],
    );
    await assertServed(device);
  });
}

test('a get on a device that the server removes meanwhile rejects, and the other devices go on', async (t) => {
  const { manager, server, ids } = await startSession(t, 'qorb5', 'qorb5');
  const [removed, kept] = manager.getDevices();
  // The read of the value waits until the device has gone.
  server.misbehave('speakerBassLevel', 'none', 'none', 'late');
  const got = removed.get('speaker_bass_level');
  await eventually(() => server.faultsLeft() === 0);
  server.removeDevice(ids[0]);
  server.releaseLateReply();

  assert.match(await got.then(assert.fail, (text) => text), /^Error\w+$/);
  await assertServed(kept);
  await eventually(() => manager.getDevices().length === 1 && manager.getDevices()[0] === kept);
});

// The server carries out the write of a set, and its answer is lost: dropped, with the connection, or late. A late
// answer waits until the test is done with late answers, as the releases are not told apart.
const WRITE_LOSSES = ['lost', 'vanish', 'late'];

// Loses the answers to the next writes at `path`, and returns the outcome of `act` and how many answers it lost.
async function loseWrites(server, path, fault, count, act) {
  controls.setClockFactors({});
  server.misbehaveOnWrites(path, ...Array(count).fill(fault));
  try {
    return { outcome: await act().then(String, (error) => error), lost: count - server.faultsLeft() };
  } finally {
    server.misbehave('');
    controls.setClockFactors(PATIENT);
  }
}

function releaseLate(server, count) {
  for (let index = 0; index < count; index += 1) {
    server.releaseLateReply();
  }
}

// Sets that would act again, and the last write of each to the document: a step writes the volume and then clears the
// mute; a calibration resets where it found the second bar. The hub's volume is in decibels, and starts at its top, 0.
const SENT_ONCE = [
  { type: 'qorb5', name: 'speaker_volume_up', path: 'state\\speakerMute', step: 1 },
  { type: 'qorb5', name: 'speaker_volume_down', path: 'state\\speakerMute', step: -1 },
  { type: 'VEXA_SystemHub', name: 'speaker_volume_up', path: 'state\\speakerMute', step: 1, room: 6 },
  { type: 'VEXA_SystemHub', name: 'speaker_volume_down', path: 'state\\speakerMute', step: -1 },
  { type: 'qorb9', name: 'fast_calibration', path: 'state\\calibratedSecondBarInfo' },
];

for (const { type, name, path, step, room = 0 } of SENT_ONCE) {
  test(`a ${name} on ${type} whose answer is lost after its work is not sent again, and rejects`, async (t) => {
    const { server, device, ids } = await startSession(t, type);
    const volume = () => Number(server.document(ids[0]).state.speakerVolume);
    for (let index = 0; index < room; index += 1) {
      await device.set('speaker_volume_down', 1);
    }
    let late = 0;
    for (const fault of WRITE_LOSSES) {
      for (const count of [1, 6]) {
        const before = volume();
        const { outcome, lost } = await loseWrites(server, path, fault, count, () => device.set(name, 1));
        const form = `${fault} × ${count}`;
        assert.equal(outcome.message, 'Failed to set value.', form);
        assert.match(outcome.details, /: Error\w+$/, form);
        assert.equal(lost, 1, form);
        assert.equal(volume(), before + (step ?? 0), form);
        late += fault === 'late' ? lost : 0;
      }
    }
    releaseLate(server, late);
    // A read tells where the volume stands. The hub's firmware here has no read of it.
    if (type === 'qorb5') {
      assert.equal(await read(device, 'speaker_volume'), volume());
    }
  });
}

// An absolute set may be sent again: its value is stored, once, whichever way its first answer went.
for (const { type, name, key, values } of [
  { type: 'qorb5', name: 'speaker_bass_level', key: 'speakerBassLevel', values: [20, 33] },
  { type: 'VEXA_SystemHub', name: 'speaker_mute', key: 'speakerMute', values: [0, 1] },
]) {
  test(`a ${name} on ${type} whose answer is lost after the write succeeds on its resend`, async (t) => {
    const { server, device } = await startSession(t, type);
    for (const fault of WRITE_LOSSES) {
      await device.set(name, values[0]);
      const { outcome, lost } = await loseWrites(server, `state\\${key}`, fault, 1, () => device.set(name, values[1]));
      assert.equal(outcome, 'success', fault);
      assert.equal(lost, 1, fault);
      assert.equal(await read(device, name), values[1], fault);
    }
    releaseLate(server, 1);
  });
}

// The number of requests that `call` sends to the server, of those that hold `trigger`.
async function countRequests(server, call, trigger = '') {
  server.misbehave(trigger, ...Array(100).fill('none'));
  await call();
  const count = 100 - server.faultsLeft();
  server.misbehave('');
  return count;
}

// Replies carry no number: the copy of one comes while a later request waits, or waits itself on the socket for the
// next request to be sent. It must answer neither.
for (const [action, exchange] of [
  ['get', (device) => read(device, 'speaker_bass_level')],
  ['set', (device) => device.set('speaker_bass_level', 33)],
]) {
  test(`a reply sent twice at any exchange of a ${action} answers no other request`, async (t) => {
    const { server, device, ids } = await startSession(t, 'qorb5');
    await device.set('speaker_treble_level', 42);
    // The device's pollers share the session, and their requests may come between the exchanges, so how many there are
    // is not known beforehand. The copy moves on one exchange at a time until the last one has passed without it.
    let index = 0;
    for (; ; index += 1) {
      await device.set('speaker_bass_level', 21);
      server.misbehave('', ...Array(index).fill('none'), 'twice');
      const result = await exchange(device).then(
        (value) => value,
        (reason) => ({ reason }),
      );
      if (server.faultsLeft() > 0) {
        server.misbehave('');
        break;
      }
      const stored = storedBass(server, ids[0]);
      assert.deepEqual(result, action === 'get' ? stored : 'success', `copy of reply ${index}`);
      assert.equal(stored, action === 'get' ? 21 : 33, `copy of reply ${index}`);
      const values = [await read(device, 'speaker_treble_level'), await read(device, 'speaker_bass_level')];
      assert.deepEqual(values, [42, stored]);
    }
    assert.ok(index >= 4, `${index} exchanges`);
  });
}

// The client gives up the connection after a request's time-out, and the server delivers the late reply on the one
// that it opened next, while no request waits. It must not answer any of the gets after it.
test('a late reply on the newest connection answers none of the 20 gets after it', async (t) => {
  const { server, device, ids } = await startSession(t, 'qorb5');
  await device.set('speaker_treble_level', 42);
  await device.set('speaker_bass_level', 21);
  const keyed = await countRequests(server, () => read(device, 'speaker_treble_level'), 'speakerTrebleLevel');
  assert.ok(keyed >= 1);

  for (let index = 0; index < keyed; index += 1) {
    const connections = server.connectionsAccepted();
    controls.setClockFactors({ timeout: 2 }); // A request is given up after 1.6 s.
    server.misbehave('speakerTrebleLevel', ...Array(index).fill('none'), 'late-on-newest');
    await Promise.allSettled([device.get('speaker_treble_level')]);
    controls.setClockFactors(PATIENT);
    await read(device, 'speaker_bass_level');
    assert.ok(server.connectionsAccepted() > connections, 'the client opened a new connection');
    server.releaseLateReply();
    await eventually(() => server.repliesOwed() === 0);

    for (let count = 0; count < 10; count += 1) {
      const values = [await read(device, 'speaker_bass_level'), await read(device, 'speaker_treble_level')];
      assert.deepEqual(values, [21, 42]);
    }
    assert.equal(storedBass(server, ids[0]), 21);
  }
});

// The other sets that would act again and that a server's devices have: the server carries out the first request of
// each send that names the property, and its answer is lost, as often as there are sends.
for (const { type, build, name, value, key } of [
  { type: 'qorb9', build: 'manufacturing', name: 'usb_reset', value: 1, key: 'usbReset' },
  { type: 'VEXA_SystemHub', build: 'manufacturing', name: 'power_reset', value: 0, key: 'powerReset' },
  { type: 'VEXA_SystemHub', build: 'release', name: 'zfwup', value: 10, key: 'zfwup' },
]) {
  test(`a ${name} on a ${build} ${type} whose answer is lost is sent once, and rejects`, async (t) => {
    controls.setClockFactors(PATIENT);
    const { manager } = await startDevices(t);
    const server = controls.startMockServer();
    t.after(server.stop);
    server.addDevice(type, build);
    await manager.addMockServerSession(server);
    const [device] = manager.getDevices();
    const sends = 6;
    controls.setClockFactors({});
    server.misbehave(key, ...Array(sends).fill('lost'));
    const outcome = await device.set(name, value).then(String, (error) => error);
    controls.setClockFactors(PATIENT);
    assert.equal(outcome.message, 'Failed to set value.', outcome.details);
    assert.equal(sends - server.faultsLeft(), 1);
  });
}
