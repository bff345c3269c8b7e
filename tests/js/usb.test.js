'use strict';

const assert = require('node:assert/strict');
const { test } = require('node:test');

const { eventually, loadTestModule, recordEvents, startDevices, startOnUsb, unplugAfter } = require('./support');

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
