'use strict';

const assert = require('node:assert/strict');
const { test } = require('node:test');

const fs = require('node:fs');
const { setTimeout: sleep } = require('node:timers/promises');

const {
  eventually,
  loadTestModule,
  recordEvents,
  startDevices,
  startOnUsb,
  unplugAfter,
  useEventEmitter,
} = require('./support');

const { controls } = loadTestModule();

const PROPERTY = 'speaker_bass_level';
const SENDS = 6;

/** The bytes, then their CRC-16/MODBUS. */
function withCrc(bytes) {
  let crc = 0xffff;
  for (const byte of bytes) {
    crc ^= byte;
    for (let bit = 0; bit < 8; bit += 1) {
      crc = crc & 1 ? (crc >> 1) ^ 0xa001 : crc >> 1;
    }
  }
  return [...bytes, crc >> 8, crc & 0xff];
}

// A protocol tells where a report has its sequence number and its ids, what the whole request must be, and how
// silence is reported.
const configuration = (prefix, destination) => ({
  sequenceAt: prefix.length + 1,
  idsAt: prefix.length + 7,
  silence: /^ErrorVoidReply$/,
  request: (sequence, ids, payload) => [
    ...prefix,
    ...withCrc([1, sequence, 1, destination, payload.length + 5]),
    ...withCrc([...ids, payload.length ? 0x3d : 0x3f, ...payload]),
  ],
});

const ucp = {
  sequenceAt: 2,
  idsAt: 9,
  // A read that times out leaves the report id and zeros, which is an empty frame with sequence number 0.
  silence: /^ErrorSequenceNumber$/,
  request: (sequence, ids, payload) => [
    ...[0xcc, 0, sequence, 0, 0x01, payload.length + 5],
    ...[1, payload.length ? 0x10 : 0x50, payload.length, ...ids, ...payload],
  ],
};

const BARS = [
  { type: 'dual-qorb', pid: 1, ids: [1, 5], protocol: configuration([0x6a, 0], 2) },
  { type: 'qorb5', pid: 2, ids: [5, 5], protocol: configuration([0x6a], 5) },
  { type: 'qorb7s', pid: 3, ids: [8, 5], protocol: ucp },
];

for (const { type, pid, ids, protocol } of BARS) {
  const plug = (reportLength = 64) => controls.plugBar({ pid, ucp: protocol === ucp, reportLength });
  const start = async (t, reportLength) => {
    const id = plug(reportLength);
    return { id, ...(await startOnUsb(t, id)) };
  };

  // The status is polled meanwhile, so other reports come in between and use up sequence numbers.
  const requestsTo = (id) =>
    controls.barReports(id).filter((report) => ids.every((byte, index) => report[protocol.idsAt + index] === byte));

  const assertRequests = (id, payloads, reportLength = 64) => {
    const reports = requestsTo(id);
    assert.equal(reports.length, payloads.length);
    reports.forEach((report, index) => {
      const expected = Buffer.alloc(reportLength);
      expected.set(protocol.request(report[protocol.sequenceAt], ids, payloads[index]));
      assert.equal(report.toString('hex'), expected.toString('hex'));
    });
  };

  test(`a set and a get each reach a ${type} as one exact report`, async (t) => {
    const { id, device } = await start(t);
    assert.equal(device.getDeviceType(), type);
    assert.equal(device.getFirmwareVersion(), '3.1.7');
    assert.equal(device.getSystemUsbSpeed(), 3);

    assert.equal(await device.set(PROPERTY, 42), 'success');
    assert.deepEqual(await device.get(PROPERTY), { number: 42 });

    assertRequests(id, [[42], []]);
  });

  test(`a ${type} whose reports are of 65 bytes is sent the same requests, padded`, async (t) => {
    const { id, device } = await start(t, 65);
    assert.equal(device.getDeviceType(), type);
    assert.equal(await device.set(PROPERTY, 42), 'success');
    assert.deepEqual(await device.get(PROPERTY), { number: 42 });
    assertRequests(id, [[42], []], 65);
  });

  test(`a silent ${type} fails a request after the resends, and stays connected`, async (t) => {
    const { id, device } = await start(t);
    const events = recordEvents(device.connection());

    controls.silenceBar(id, true);
    await assert.rejects(device.get(PROPERTY), protocol.silence);
    assertRequests(id, Array(SENDS).fill([]));

    controls.silenceBar(id, false);
    assert.equal(await device.set(PROPERTY, 1), 'success');
    assert.deepEqual(events, []);
  });

  test(`a ${type} that is unplugged mid-request fails it, leaves once, and can come back`, async (t) => {
    const { id, manager, device } = await start(t);
    const deviceId = device.getDeviceId().toUpperCase();
    const events = recordEvents(device.connection());
    const lists = recordEvents(manager);
    const listedLast = (count) => lists.at(-1)?.[1].length === count;
    controls.unplugBarOnRequest(id, ...ids);

    await assert.rejects(device.set(PROPERTY, 42), { code: 421 });
    await eventually(() => events.length > 0 && listedLast(0));
    assert.deepEqual(events, [['disconnected', deviceId]]);
    assert.equal(device.isConnected(), false);
    await assert.rejects(device.get(PROPERTY), /^The current device has no active connection/);

    unplugAfter(t, plug());
    await eventually(() => events.length > 1 && listedLast(1));
    assert.deepEqual(events.slice(1), [['connected', deviceId]]);
    assert.equal(await device.set(PROPERTY, 42), 'success');
  });
}

// At plug-in the manager opens what it can and, as long as the device cannot be identified, refreshes its channels
// three times before it gives up. After that only a rescan, which any other USB device that comes or goes brings, can
// find the interface open.
const LATE_INTERFACES = [
  {
    name: 'a bar whose configuration collection another program holds',
    plug: () => controls.plugBar({ pid: 2, ucp: false }),
    block: () => assert.equal(controls.holdUsbInterfaceElsewhere('col02'), true),
    free: () => controls.letGoOfUsbInterface('col02'),
    tries: () => controls.usbCalls('OpenHid', 'col02'),
    property: PROPERTY,
  },
  {
    name: 'a bar whose configuration collection is not ready',
    plug: () => controls.plugBar({ pid: 2, ucp: false }),
    block: () => controls.delayUsbInterface('col02', 'not-ready'),
    free: () => controls.readyUsbInterface('col02'),
    tries: () => controls.usbCalls('OpenHid', 'col02'),
    property: PROPERTY,
  },
  {
    name: 'a camera whose capture filter cannot be opened yet',
    plug: () => controls.plugCamera({ vid: 0x4c87, pid: 0x11, serial: 'CAM123' }),
    block: () => controls.delayUsbInterface('mi_00', 'not-ready'),
    free: () => controls.readyUsbInterface('mi_00'),
    tries: () => controls.usbCalls('ListVideoInputs'),
    property: 'gamma',
  },
];

for (const { name, plug, block, free, tries, property } of LATE_INTERFACES) {
  test(`${name} at plug-in is found at the first rescan after it opens, and answers`, async (t) => {
    t.after(free);
    block();
    const before = tries();
    unplugAfter(t, plug());
    const { manager } = await startDevices(t, { monitor: { shouldMonitorUsb: true } });
    await eventually(() => tries() >= before + 4);
    assert.deepEqual(manager.getDevices(), []);

    free();
    controls.unplug(controls.plugCamera({ vid: 0x1234, pid: 0x5678, serial: 'HINT' }));
    const device = await eventually(() => manager.getDevices()[0]);
    assert.equal(device.isConnected(), true);
    assert.equal(await device.set(property, 42), 'success');
    assert.deepEqual(await device.get(property), { number: 42 });
  });
}

test('a bar whose WinUSB interface another program holds at plug-in is found, and takes it once it is let go', async (t) => {
  t.after(() => controls.letGoOfUsbInterface('mi_04'));
  assert.equal(controls.holdUsbInterfaceElsewhere('mi_04'), true);
  const { manager, device } = await startOnUsb(t, controls.plugBar({ pid: 2, ucp: false, winUsb: true }));
  assert.equal(await device.set(PROPERTY, 42), 'success');
  assert.equal(controls.openUsbHandles('mi_04'), 0);

  controls.letGoOfUsbInterface('mi_04');
  controls.unplug(controls.plugCamera({ vid: 0x1234, pid: 0x5678, serial: 'HINT' }));
  await eventually(() => controls.openUsbHandles('mi_04') === 1);
  assert.deepEqual(await device.get(PROPERTY), { number: 42 });
  assert.deepEqual(manager.getDevices(), [device]);
  assert.equal(device.isConnected(), true);
  // Now that it is ours, another program is refused it.
  assert.equal(controls.holdUsbInterfaceElsewhere('mi_04'), false);
});

// The rebuild that takes the freed interface meets a bar that was unplugged and plugged in again: the rescan that this
// brings finds it with every interface, and no other USB change is needed.
test('a bar plugged in again while its connection takes a freed WinUSB interface comes back with it', async (t) => {
  t.after(() => controls.letGoOfUsbInterface('mi_04'));
  assert.equal(controls.holdUsbInterfaceElsewhere('mi_04'), true);
  const id = controls.plugBar({ pid: 2, ucp: false, winUsb: true });
  const { manager, device } = await startOnUsb(t, id);
  const deviceId = device.getDeviceId().toUpperCase();
  const events = recordEvents(device.connection());

  controls.letGoOfUsbInterface('mi_04');
  controls.replugUsbDeviceAt(id, 'OpenWinUsb', 'mi_04');
  controls.unplug(controls.plugCamera({ vid: 0x1234, pid: 0x5678, serial: 'HINT' }));
  await eventually(() => events.length > 1 && device.isConnected());
  assert.deepEqual(events, [
    ['disconnected', deviceId],
    ['connected', deviceId],
  ]);
  assert.equal(controls.openUsbHandles('mi_04'), 1);
  assert.deepEqual(manager.getDevices(), [device]);
  assert.equal(await device.set(PROPERTY, 42), 'success');
  assert.deepEqual(await device.get(PROPERTY), { number: 42 });
  assert.equal(controls.openUsbHandles(), 3);
});

// Every scan lists the USB devices first, and scans run one after another.
const USB_DEVICE_CLASS = 'a5dcbf10-6530-11d2-901f-00c04fb951ed';
const scans = () => controls.usbCalls('ListInterfaces', USB_DEVICE_CLASS);

async function rescan() {
  const before = scans();
  controls.unplug(controls.plugCamera({ vid: 0x1234, pid: 0x5678, serial: 'HINT' }));
  await eventually(() => scans() > before);
}

test('a bar with a keyboard collection, which the system keeps for itself, costs nothing over 12 rescans', async (t) => {
  const { manager, device } = await startOnUsb(t, controls.plugBar({ pid: 2, ucp: false, keyboard: true }));
  const lists = recordEvents(manager);
  const events = recordEvents(device.connection());
  const opens = controls.usbCalls('OpenHid');

  // The twelfth has ended once the thirteenth has begun.
  for (let round = 0; round < 13; round += 1) {
    await rescan();
  }
  assert.equal(controls.usbCalls('OpenHid'), opens);
  assert.deepEqual(lists, []);
  assert.deepEqual(events, []);
  assert.equal(await device.set(PROPERTY, 7), 'success');
});

// A listing taken while a function's driver restarts lacks it, and nothing tells of its return. What one listing lacked
// is opened at the first rescan after it is listed again, which any other USB change brings: the bar is then whole,
// and answers. Hidden at each listing of a plug-in, and of a rescan that rebuilds the bar's connection because another
// of its interfaces, listed late, has come.
const qorb5 = () => controls.plugBar({ pid: 2, ucp: false, winUsb: true });
const qorb7s = () => controls.plugBar({ pid: 3, ucp: true, winUsb: true });
const UNLISTED = [
  { name: "a bar's configuration collection", where: 'col02', plug: qorb5, late: 'mi_04', property: PROPERTY },
  {
    name: "a camera's capture function",
    where: 'mi_00',
    plug: () => controls.plugCamera({ vid: 0x4c87, pid: 0x11, serial: 'CAM123' }),
    property: 'gamma',
  },
  { name: "a bar's firmware collection", where: 'col01', plug: qorb5, late: 'mi_04', property: PROPERTY },
  { name: "a bar's UniConnect collection", where: 'col03', plug: qorb7s, late: 'mi_04', property: PROPERTY },
  { name: "a bar's WinUSB interface", where: 'mi_04', plug: qorb7s, late: 'col03', property: PROPERTY },
];

for (const { name, where, plug, late, property } of UNLISTED) {
  for (const atRescan of late ? [false, true] : [false]) {
    const phase = atRescan ? 'a rescan' : 'its plug-in';
    test(`${name}, missing from one listing of ${phase}, opens at the first rescan that lists it`, async (t) => {
      t.after(() => {
        controls.cancelUsbUnlisting();
        if (late) {
          controls.readyUsbInterface(late);
        }
      });
      // Of the camera, the system counts no handles.
      const opened = () => where === 'mi_00' || controls.openUsbHandles(where) === 1;
      for (let listing = 1; ; listing += 1) {
        if (atRescan) {
          controls.delayUsbInterface(late, 'unlisted');
        } else {
          controls.unlistUsbInterface(where, listing);
        }
        const id = plug();
        const { manager, stop } = await startDevices(null, { monitor: { shouldMonitorUsb: true } });
        try {
          const lists = recordEvents(manager);
          await eventually(() => manager.getDevices().length === 1);
          if (atRescan) {
            controls.unlistUsbInterface(where, listing);
            const before = lists.length;
            controls.readyUsbInterface(late);
            controls.unplug(controls.plugCamera({ vid: 0x1234, pid: 0x5678, serial: 'HINT' }));
            // The rebuilt connection has arrived, and the manager has taken it.
            await eventually(() => lists.length > before && manager.getDevices().length === 1);
            assert.equal(controls.openUsbHandles(late), 1);
          }
          if (!controls.usbInterfaceUnlisted()) {
            assert.ok(listing > 1, 'it was listed');
            break; // It was listed fewer times.
          }

          // The second rescan has begun once the first has ended.
          await rescan();
          await rescan();
          assert.ok(opened(), `listing ${listing}: not open after the first rescan`);
          const [device] = manager.getDevices();
          assert.equal(device.isConnected(), true);
          assert.equal(await device.set(property, 42), 'success');
          assert.deepEqual(await device.get(property), { number: 42 });

          // It arrived whole once; nothing more is on its way.
          const seen = lists.length;
          const opens = () => controls.usbCalls(where === 'mi_04' ? 'OpenWinUsb' : 'OpenHid', where);
          const openedBefore = opens();
          await rescan();
          await rescan();
          assert.equal(lists.length, seen);
          assert.equal(opens(), openedBefore);
          assert.deepEqual(manager.getDevices(), [device]);
        } finally {
          stop();
          controls.unplug(id);
          controls.cancelUsbUnlisting();
        }
      }
    });
  }
}

/** How often each thread of this process has given up the processor to wait, and whether it waits now, by thread id. */
function threadSleeps() {
  const sleeps = new Map();
  for (const task of fs.readdirSync('/proc/self/task')) {
    try {
      const status = fs.readFileSync(`/proc/self/task/${task}/status`, 'utf8');
      sleeps.set(task, {
        count: Number(/^voluntary_ctxt_switches:\s*(\d+)$/m.exec(status)[1]),
        asleep: /^State:\s*S/m.test(status),
      });
    } catch {
      // It has just ended.
    }
  }
  return sleeps;
}

// Watching USB, the library waits for the system's news, and for nothing else while no device that left holds a
// handle: none of the threads that it starts wakes while no device is there, nor, once a bar has arrived, while it
// sits idle. The bar's own threads poll it, and are not among them.
test(
  'watching USB wakes none of its threads while no device is there, nor while a bar sits idle',
  { skip: process.platform !== 'linux' && 'only Linux counts the waits of each thread' },
  async (t) => {
    const WATCHED_MS = 1000;
    const zelmar = loadTestModule();
    useEventEmitter(zelmar);
    const before = threadSleeps();
    const manager = new zelmar.WrappedZelmarDeviceManager();
    t.after(() => manager.cleanUp());
    manager.initialize({ shouldMonitorUsb: true });
    const started = () => [...threadSleeps()].filter(([thread]) => !before.has(thread));
    assert.ok(started().length > 0);

    const assertNoWakes = async (threads, what) => {
      // Those that live on, once they have gone to sleep and are still asleep a while later.
      let watched = [];
      await eventually(async () => {
        const first = threadSleeps();
        await sleep(50);
        const second = threadSleeps();
        watched = threads.filter((thread) => second.has(thread));
        return watched.every((thread) => first.get(thread)?.asleep && second.get(thread).asleep);
      });
      const first = threadSleeps();
      await sleep(WATCHED_MS);
      const second = threadSleeps();
      const woken = watched.filter((thread) => second.get(thread)?.count !== first.get(thread).count);
      assert.deepEqual(
        woken.map((thread) => [thread, (second.get(thread)?.count ?? Infinity) - first.get(thread).count]),
        [],
        `threads that woke in ${WATCHED_MS} ms ${what}`,
      );
    };
    const threads = started().map(([thread]) => thread);
    await assertNoWakes(threads, 'with no device');

    unplugAfter(t, controls.plugBar({ pid: 2, ucp: false }));
    const device = await eventually(() => manager.getDevices()[0]);
    assert.equal(await device.set(PROPERTY, 5), 'success');
    await assertNoWakes(threads, 'with a bar');
  },
);
