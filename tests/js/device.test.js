'use strict';

// Device objects over simulated devices, through the module as it ships.

const assert = require('node:assert/strict');
const { after, before, describe, test } = require('node:test');

const { editDeviceFile, eventually, loadModule, recordEvents, startDevices } = require('./support');

const zelmar = loadModule();

const reasonOf = (promise) => promise.then(assert.fail, (reason) => reason);

// Unlike deepEqual, this also holds the keys to their order.
const assertSameJson = (actual, expected) => assert.equal(JSON.stringify(actual), JSON.stringify(expected));

const limits = (left, right, near, far, down, up) => ({
  x_limit_left: left,
  x_limit_right: right,
  y_limit_near: near,
  y_limit_far: far,
  z_limit_down: down,
  z_limit_up: up,
});

describe('a device', () => {
  let started, qorb5, qorb9, hub;

  before(async () => {
    const bar = { productType: 'qorb5', firmwareVersion: '3.1.4', firmwareBuildType: 'development' };
    const system = { productType: 'halvemere', name: 'hub-4-2-lab' };
    started = await startDevices(null, { zelmar, simulated: [bar, 'qorb9', system] });
    [qorb5, qorb9, hub] = started.devices;
  });
  after(() => started.stop());

  test('describes itself', () => {
    assert.deepEqual(
      [qorb5.getDeviceType(), qorb5.getFirmwareVersion(), qorb5.getFirmwareBuildType(), hub.getDeviceType()],
      ['qorb5', '3.1.4', 'development', 'VEXA'],
    );
    assert.deepEqual([qorb5.isConnected(), qorb5.isUpdatingFirmware(), qorb5.getSystemUsbSpeed()], [true, false, 3]);
    assert.equal(qorb5.connection(), qorb5.connection());
    assert.throws(() => qorb5.getGenericCameraInfo(), SyntaxError);
  });

  test('lists its hardware, with identifiers in capitals and a port only where there is one', async () => {
    const entry = (model, type, identifier, port) => ({
      hardwareIdentifier: identifier,
      hardwareIdentifierType: type,
      hardwareType: model,
      deviceId: 0,
      model,
      [type]: identifier,
      ...port,
    });
    const address = async (name) => (await qorb9.get(name)).string.toUpperCase();

    assertSameJson(qorb9.getHardware(), [
      entry('Trellin2', 'serialNumber', qorb9.getDeviceId()),
      entry('Bar', 'macAddress', await address('bar_address_primary'), { portNumber: 1 }),
      entry('Bar', 'macAddress', await address('bar_address_secondary'), { portNumber: 2 }),
    ]);
    assert.deepEqual(
      hub.getHardware().map(({ model }) => model),
      ['VEXA_SystemHub', ...Array(4).fill('VEXA_AudioBar'), ...Array(2).fill('VEXA_MicPod')],
    );
  });

  test('lists its commands', () => {
    const commands = qorb5.getCommands();
    const access = (readable, writable) => ({ readable, writable, readonly: !writable, writeonly: !readable });

    for (const [commandname, description] of Object.entries({
      echo_reduction_level: {
        min: 0,
        max: 2,
        step: 1,
        valuemap: { 0: 'Low', 1: 'Medium', 2: 'High' },
        ...access(true, true),
      },
      up_time: access(true, false),
      speaker_volume_up: { min: 1, max: 1, step: 1, ...access(false, true) },
    })) {
      assertSameJson(commands[commandname], { ...description, commandname });
    }
    assert.deepEqual([qorb5.hasCommand('up_time'), qorb5.hasCommand('geometry_info')], [true, false]);
  });

  test('gives back what was written, in the form of its kind', async () => {
    const corners = Array.from({ length: 8 }, (_, index) => ({ x: -index - 1, y: 100 + index, z: 200 + index }));
    const zone = {
      ...Object.fromEntries(corners.map((corner, index) => [`point${index}`, corner])),
      ...{ bitShift: 1, zonePriority: 2, numberOfVertices: 8 },
    };

    for (const [device, name, value, expected] of [
      [qorb5, 'speaker_bass_level', 2 ** 32 + 41.9, { number: 41 }],
      [qorb5, 'echo_reduction_level', 'High', { number: 2, string: 'High' }],
      [qorb9, 'microphone_eq', [1, -2, 3], { microphone_eq: { low: 1, mid: -2, high: 3 } }],
      [qorb9, 'zone_definition_index3', [...corners.flatMap(Object.values), 1, 2, 8], zone],
      [qorb9, 'zone_enable_flags', new Date(0x010203040506), { number: 0x010203040506 }],
      [qorb9, 'zone_enable_flags', new Date(-2), { number: -2 }],
      [qorb9, 'zone_type_flags', [0x80, 0, 0, 0, 0, 0, 0, 1], { number: 1n - 2n ** 63n }],
      [hub, 'vl_spot_talker_pos', [1, -2, 3], { x: 1, y: -2, z: 3 }],
    ]) {
      if (name.startsWith('zone_')) {
        await device.set('zoning_control_mode', 2); // Opens the zones for one write.
      }
      assert.equal(await device.set(name, value), 'success');
      assert.deepEqual(Object.entries(await device.get(name)), Object.entries(expected));
    }

    await hub.set('vl_pos_override', [2, 1, 3, 10, -20, 30]);
    assertSameJson(await hub.getVoiceLiftBarPosition(2.7), { orientation: 1, rotation: 3, x: 10, y: -20, z: 30 });
  });

  test('gives each name its own half of the record of the room', async () => {
    await qorb9.set('room_dimensions', [-1000, 2000, 3, 4000, 5, 3000, 0, 0, 0, 0]);
    await qorb9.set('second_bar_info', [0, 0, 0, 0, 0, 0, 70, 80, 90, 3]);

    assertSameJson(await qorb9.get('room_dimensions'), { room_dimensions: limits(-1000, 2000, 3, 4000, 5, 3000) });
    assertSameJson(await qorb9.get('second_bar_info'), {
      room_dimensions: { bar1_x: 70, bar1_y: 80, bar1_z: 90, bar1_to_bar0_orientation: 'WEST' },
    });
    assertSameJson(await qorb9.get('room_dimensions_internal'), { room_dimensions: {} });
  });

  test('gives its texts, status and geometry', async () => {
    const bars = { bar0_x: 0, bar0_y: 0, bar0_z: 2080, bar1_x: 3000, bar1_y: 10660, bar1_z: 2080 };

    assertSameJson(await qorb5.get('bootloader_version'), { string: '0.9.180093' });
    assertSameJson(await hub.get('device_status'), {
      string: '0x01 0x20 0x20 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x3f 0x00 0x00 0x20 0x00 0x00 ',
    });
    assertSameJson(await hub.get('vexa_room_dimensions'), {
      room_dimensions: limits(-3750, 3750, 0, 7500, 2079, 2081),
    });
    const { geometry } = await (await started.simulate('qorb9')).get('geometry_info');
    assertSameJson(geometry, {
      ...limits(-9000, 9000, 0, 18000, 2079, 2081),
      ...bars,
      bar1_to_bar0_orientation: 'NORTH',
    });
  });

  test('gives locations, which a simulated device draws at random', async () => {
    const shapeOf = (record) => Object.entries(record).map(([key, value]) => `${key} ${typeof value}`);
    const numbers = (...keys) => keys.map((key) => `${key} number`);
    const flags = ['far_end', 'noise', 'speaker', 'voice_amp_signal', 'voice_activity_detected'];
    const measures = [...numbers('bp_level_smooth', 'bp_level_raw'), ...flags.map((flag) => `bp_${flag} boolean`)];

    const { location } = await qorb9.get('location_information');
    const { location_ex: extended } = await qorb9.get('location_infoext');
    const { location_tdoa: tdoa } = await qorb9.get('location_info_tdoa');

    assert.deepEqual(shapeOf(location), numbers('x', 'y', 'z', 'power'));
    assert.deepEqual(shapeOf(extended), [...numbers('x', 'y', 'z'), ...measures]);
    assert.deepEqual(shapeOf(tdoa), [
      ...numbers('x', 'y', 'z', 'tdoa_x', 'tdoa_y', 'tdoa_z'),
      ...measures,
      ...numbers('single_bar_tdoa_x', 'single_bar_tdoa_y'),
    ]);
    assert.deepEqual([tdoa.tdoa_z, tdoa.bp_voice_activity_detected, tdoa.bp_speaker], [0, true, false]);
  });

  test('adds what the resolver says of each VEXA component, and survives what it throws', async () => {
    const read = async () => (await hub.get('vexa_geometry_info')).vexa_geometry_info;
    const ones = { x: 1, y: 1, z: 1 };
    const bar1 = {
      x: 111,
      y: 111,
      z: 2080,
      orientation: 2,
      logical_bar_id: 1,
      accelerometer: ones,
      magnetometer: ones,
    };
    assertSameJson((await read()).bar1, bar1);

    const asked = [];
    const answers = [
      () => 12.5,
      () => assert.fail('no answer'),
      () => ({ ceiling_mount_gross: 0.75, wall_mount_gross: 'a', mount_type: 2 }),
      () => '12',
      () => null,
      () => 3,
    ];
    zelmar.setVexaWallMountGrossResolver((accelerometer) => answers[asked.push(accelerometer) - 1]());
    const geometry = await read();
    const { vexa_component_geometry: component } = await hub.get('bar_1_info');

    const mounting = Object.entries(geometry)
      .slice(6)
      .map(([name, value]) => [name, Object.fromEntries(Object.entries(value).slice(7))]);
    assertSameJson(Object.fromEntries(mounting), {
      bar0: { wall_mount_gross: 12.5 },
      bar1: {},
      bar2: { mount_type: 2, ceiling_mount_gross: 0.75 },
      bar3: {},
      pod0: {},
      pod1: { wall_mount_gross: 3 },
    });
    assert.equal(asked[1], geometry.bar1.accelerometer);
    assert.equal(asked.length, 6);
    assert.deepEqual(Object.keys(component), Object.keys(bar1));

    zelmar.setVexaWallMountGrossResolver(() => ({
      get mount_type() {
        throw new Error('not measured');
      },
    }));
    assert.equal(await reasonOf(read()), 'not measured');
  });

  test('refuses a read with a string, and a write with an Error', async () => {
    assert.match(await reasonOf(qorb5.get('nope')), /^nope is not a command name/);
    assert.equal(await reasonOf(hub.getVoiceLiftBarPosition(9)), 'BoundedValueException (bar Id): !(0<=9<=5)');
    assert.match(await reasonOf(qorb5.getFirmwareVersionEmmc('App1')), /^UnsupportedCommandException: /);

    await assert.rejects(qorb5.set('speaker_bass_level', 101), {
      name: 'Error',
      message: 'Failed to set value.',
      code: 417,
      details: 'Command: speaker_bass_level: BoundedValueException: !(0<=101<=100)',
    });
    await assert.rejects(qorb5.setSystemUsbSpeed(1), { details: /^Command: usb_speed_mode: .*!\(1<=0<=2\)$/ });
    await assert.rejects(qorb5.setStr('nope', 'text'), { message: 'Failed to set value.' });
  });

  test('on a hub, refuses to set the microphone mute to what it is already', async () => {
    const unchanged = 'No state change needed. Returning current state.';
    const { number: muted } = await hub.get('microphone_mute');

    await assert.rejects(hub.set('microphone_mute', muted), {
      message: 'Failed to set value.',
      code: 417,
      details: `${unchanged}: ${unchanged}`,
    });
    assert.equal(await hub.set('microphone_mute', 1 - muted), 'success');
    assert.equal((await hub.get('microphone_mute')).number, 1 - muted);
    await assert.rejects(hub.set('microphone_mute', 1 - muted), { code: 417 });
  });

  test('refuses in its own words the names that are no property, and names the whole of a name with a NUL', async () => {
    for (const name of ['audio_read_stream', 'audio_write_stream', 'audio_stream_frames']) {
      assert.equal(await reasonOf(qorb5.get(name)), 'An audio stream cannot be read as a property.');
    }
    const noProperty = 'UnsupportedCommandException: this command is not a property.';
    assert.equal(await reasonOf(qorb5.get('open_file_for_read')), noProperty);
    for (const name of ['audio_read_stream', 'audio_write_stream', 'bt_init', 'close_file']) {
      await assert.rejects(qorb5.set(name, 1), { code: 418, details: `Command: ${name}: ${noProperty}` });
    }

    const registered = 'is not a command name that has been registered with the Zelmar Device SDK.';
    const unknown = `speaker_bass_level\\u0000junk ${registered}`;
    assert.equal(await reasonOf(qorb5.get('speaker_bass_level\0junk')), unknown);
    await assert.rejects(qorb5.set('speaker_bass_level\0junk', 1), {
      code: 418,
      details: `Command: speaker_bass_level\0junk: ${unknown}`,
    });
  });

  test('throws for some wrong arguments', () => {
    const count = 'GetProperty expects one string argument for the name of the property. Instead received: ';
    for (const [method, args, name, message] of [
      ['get', [], 'TypeError', `${count}0 arguments.`],
      ['get', [5], 'TypeError', `${count}1 arguments.`],
      ['getFirmwareVersionEmmc', [1], 'TypeError', 'getFirmwareVersionEmmc expects one string partition name.'],
      ['getFirmwareVersionEmmc', ['app1'], 'TypeError', /^Unsupported firmware eMMC partition\. /],
      ['getVoiceLiftBarPosition', ['2'], 'TypeError', /expects one integer bar ID from 0 to 5\.$/],
      ['set', ['time', [1, 'x']], 'Error', 'SetPropertyWorker value setting error: A number was expected'],
      ['setSystemUsbSpeed', ['3', ''], 'Error', 'SetUsbSpeedWorker value setting error: A number was expected type: 4'],
      ['powerCycle', [], 'Error', 'Only Vantor supports this feature at the present time.'],
    ]) {
      assert.throws(() => hub[method](...args), { name, message });
    }
  });

  test('returns a TypeError for others', () => {
    const wrongValue = /^SetProperty expects the second argument to be either a string, /;
    for (const [method, args, message] of [
      ['hasCommand', ['up_time', 1], /^HasCommand expects a single argument /],
      ['set', ['time'], /^SetProperty expects the first .* and the second argument /],
      ['set', [5, 1], /^SetProperty expects the first .* property name\.$/],
      ['set', ['time', true], wrongValue],
      ['set', ['time', new Date(NaN)], wrongValue],
      ['setStr', ['time'], /^SetPropertyStr expects the first .* and the second argument /],
      ['setStr', [5, ''], /^SetPropertyStr expects the first .* property name\.$/],
      ['setStr', ['time', 5], wrongValue],
    ]) {
      const result = qorb5[method](...args);
      assert.ok(result instanceof TypeError, `${method}(${args})`);
      assert.match(result.message, message);
    }
  });
});

test("the device's events arrive in order although every listener throws", async (t) => {
  const { device, files } = await startDevices(t, { zelmar, simulated: ['qorb9'] });
  const [SUBWOOFER, USB, CALIBRATING] = [{ 10: 0x43 }, { 11: 0x01 }, { 12: 0x80 }];
  const report = (bytes) =>
    editDeviceFile(files[0], ({ state }) => {
      const status = Object.assign([1, 0x20, 0x20, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0x20, 0, 0], bytes);
      state.deviceStatus = status.map((byte) => `0x${byte.toString(16).padStart(2, '0')}`).join();
    });
  const events = recordEvents(device.status());
  for (const name of ['subwoofer-connected', 'usb-connected', 'fast-calibration-in-progress']) {
    device.status().on(name, assert.fail);
  }

  await device.get('device_status'); // The first read saves the default, which could overwrite a report.

  // This is a change only if the device has already seen a status, so its events are not counted on.
  report({ ...SUBWOOFER, ...USB });
  await eventually(() => device.isUsbConnected());
  report(CALIBRATING);

  await eventually(() => events.at(-1)?.[0] === 'fast-calibration-in-progress');
  assert.deepEqual(events.slice(-4), [
    ['subwoofer-connected', false],
    ['usb-disconnected', true],
    ['usb-connected', false],
    ['fast-calibration-in-progress', true],
  ]);
  assert.deepEqual([device.isUsbConnected(), device.isSubwooferConnected()], [false, false]);
});

test('a power cycle is announced twice, and requests are refused until the device is back', async (t) => {
  const { device } = await startDevices(t, { zelmar, simulated: ['qorb9'] });
  const events = recordEvents(device.connection());
  const back = new Promise((resolve) => device.connection().once('reconnected', resolve));

  assert.equal(device.powerCycle(), null);

  await eventually(() => device.isUpdatingFirmware());
  assert.equal(
    await reasonOf(device.get('speaker_volume')),
    'A firmware update is in progress. Configuration properties cannot be set until it completes.',
  );
  await back;
  const id = device.getDeviceId();
  assert.deepEqual(events, [
    ['resetting', id],
    ['resetting', id],
    ['reconnected', id],
  ]);
  assert.ok('number' in (await device.get('speaker_volume')));
});
