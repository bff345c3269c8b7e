'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');

const support = require('./support');

const { eventually, recordEvents, runScenario, startDevices, temporaryFolder } = support;
const zelmar = support.useEventEmitter(support.loadModule());

const bar = { productType: 'qorb5', firmwareVersion: '1.2.3', firmwareBuildType: 'release' };

test('devices are found, keep their objects, and every change of the list is told', async (t) => {
  const { manager, device, files, simulate } = await startDevices(t, { zelmar, simulated: ['qorb5'] });
  const events = recordEvents(manager);
  const listBecomes = (...devices) =>
    eventually(() => {
      const [name, list] = events.at(-1) ?? [];
      return name === 'device-list-change' && list.length === devices.length && list.every((d, i) => d === devices[i]);
    });
  const id = device.getDeviceId();

  const second = await simulate({ productType: 'qorb9', name: 'Konferenzräume-会议' });
  await listBecomes(device, second);
  assert.equal(manager.getDefaultDevice(), device);
  assert.equal(manager.getDevice(second.getDeviceId()), second);
  assert.equal(manager.getDevice(`${id} `), null);

  fs.renameSync(files[0], `${files[0]}.away`);
  await listBecomes(second);
  assert.equal(manager.getDevices().length, 1);
  assert.equal(manager.getDevice(id), device);
  assert.equal(device.isConnected(), false);

  fs.renameSync(`${files[0]}.away`, files[0]);
  await listBecomes(device, second);
  assert.equal(device.isConnected(), true);

  assert.equal(manager.initialize({}), null);
  assert.equal(manager.getDevices()[0], device);
});

test('the devices of a directory that is no longer watched leave with the next change', async (t) => {
  const { manager, device, folder } = await startDevices(t, { zelmar, simulated: ['qorb5'] });

  assert.equal(await manager.removeMockDirectory(folder), null);
  await manager.addMockDirectory(temporaryFolder(t));

  await eventually(() => !device.isConnected());
});

test('only an option that is true turns its source on', async (t) => {
  const { manager, folder } = await startDevices(t, { zelmar, simulated: ['qorb5'] });

  for (const options of [{}, { shouldMonitorFile: 1 }]) {
    manager.cleanUp();
    manager.initialize(options);
    await manager.addMockDirectory(folder);

    assert.deepEqual(manager.getDevices(), []);
  }
});

test('without initialisation every method returns null, unless it can generate a file alone', async (t) => {
  const manager = new zelmar.WrappedZelmarDeviceManager();
  const file = path.join(temporaryFolder(t), 'camera.json');
  const camera = { ...bar, productType: 'generic-uvc', path: file };
  const others = ['constructor', 'applyEmit', 'initialize', 'generateMockDeviceFile'];

  for (const method of Object.getOwnPropertyNames(zelmar.WrappedZelmarDeviceManager.prototype)) {
    assert.ok(others.includes(method) || manager[method](5) === null, method);
  }
  assert.equal(manager.generateMockDeviceFile({ ...camera, pid: 0 }), null);
  assert.equal(await manager.generateMockDeviceFile({ ...camera, pid: 77 }), null);
  assert.equal(JSON.parse(fs.readFileSync(file)).state.pid, '77');
});

test('a generated file describes the product, version and build that were asked for', async (t) => {
  const folder = temporaryFolder(t);
  const manager = new zelmar.WrappedZelmarDeviceManager();
  const cases = [
    [{ productType: 'qorb7', firmwareVersion: ' 1.+2.3rc.x' }, 'qorb7', 'release'],
    [{ productType: 'qorb7s', firmwareBuildType: 'development' }, 'qorb9', 'development'],
    [{ productType: 'visk8', firmwareBuildType: 'manufacturing' }, 'visk8', 'manufacturing'],
    [{ productType: 'a halvemere' }, 'VEXA_SystemHub', 'release'],
    [{ productType: 'halvemereSP' }, 'VEXA_AudioBar', 'release'],
    [{ productType: 'halvemereMPSP' }, 'VEXA_MicPod', 'release'],
  ];

  await Promise.all(
    cases.map(async ([request, type, buildType], index) => {
      const file = path.join(folder, `${index}.json`);
      await manager.generateMockDeviceFile({ ...bar, pid: 1, ...request, path: file });
      const document = JSON.parse(fs.readFileSync(file));
      assert.deepEqual([document.type, document.buildType, document.state.firmwareVersion], [type, buildType, '1.2.3']);
    }),
  );
});

test('the product type, and then the name of the file, decide which product a generated file becomes', async (t) => {
  const { manager, folder, devices, simulate } = await startDevices(t, { zelmar });
  const cases = [
    [{ productType: 'qorb7s', name: 'lab' }, 'qorb9'],
    [{ productType: 'qorb7s', name: 'lab-qorb7s' }, 'qorb7s'],
    [{ productType: 'qorb9', name: 'qorb7s-spare' }, 'qorb7s'],
    [{ productType: 'qorb9', firmwareBuildType: 'manufacturing' }, 'qorb7s'],
    [{ productType: 'qorb7', name: 'dual-room' }, 'dual-qorb'],
    [{ productType: 'a halvemere', name: 'hub-1-0' }, 'VEXA'],
    [{ productType: 'halvemereSP' }, 'VEXA_AudioBar'],
    [{ productType: 'halvemereMPSP' }, 'VEXA_MicPod'],
  ];
  for (const [entry, type] of cases) {
    assert.equal((await simulate(entry)).getDeviceType(), type, JSON.stringify(entry));
  }

  // A QORB7 has no manufacturing build: its file is written, but never becomes a device.
  const file = path.join(folder, 'qorb7.json');
  const factoryQorb7 = { ...bar, productType: 'qorb7', firmwareBuildType: 'manufacturing', path: file };
  assert.equal(await manager.generateMockDeviceFile(factoryQorb7), null);
  assert.equal(JSON.parse(fs.readFileSync(file)).type, 'qorb7');
  await simulate('qorb5');
  assert.equal(devices.length, cases.length + 1);
  assert.equal(manager.getDevices().length, cases.length + 1);
});

test('wrong arguments are answered with a TypeError that is returned', async (t) => {
  const { manager, folder } = await startDevices(t, { zelmar });
  const file = { ...bar, path: path.join(folder, 'never.json') };
  const usage = /^GenerateMockDeviceFile requires ZelmarMockDeviceArgs: \n\t\{productType: /;
  const products = ' requires an array of\n\t{vid: number, pid: number}, \n';

  for (const [method, argument, message] of [
    ['getDevice', 5, 'GetDevice requires a device identifier to be passed as a string.'],
    ['addMockDirectory', 5, 'AddMockDirectory requires a string path.'],
    ['removeMockDirectory', undefined, 'RemoveMockDirectory requires a string path.'],
    ['addMockServerSession', 5, 'AddMockServerSession requires a path to a config file or a config object.'],
    ['addMockServerSession', { address: '', port: 1 }, 'AddMockServerSession address,  port, and session properties.'],
    ['addManagedUvcProducts', {}, `AddManagedUvcProducts${products}`],
    ['removeManagedUvcProducts', [{ vid: 1, pid: 2 }, { vid: 1 }], `RemoveManagedUvcProducts${products}`],
    ['generateMockDeviceFile', bar, usage],
    ['generateMockDeviceFile', { ...file, productType: 'QORB5' }, usage],
    ['generateMockDeviceFile', { ...file, firmwareBuildType: 'debug' }, usage],
    ['generateMockDeviceFile', { ...file, firmwareVersion: '1.2' }, usage],
    ['generateMockDeviceFile', { ...file, firmwareVersion: '1.x.3' }, usage],
    ['generateMockDeviceFile', { ...file, firmwareVersion: '1.2.99999999999' }, usage],
  ]) {
    const result = manager[method](argument);
    assert.throws(
      () => {
        throw result;
      },
      { name: 'TypeError', message },
    );
  }
  assert.throws(() => manager.generateMockDeviceFile({ ...file, productType: 'generic-uvc' }), /number was expected/);
  assert.deepEqual(fs.readdirSync(folder), []);
});

test('a session that cannot be opened is reported on standard output, and its promise still resolves', async (t) => {
  const config = path.join(temporaryFolder(t), 'séance.json');
  fs.writeFileSync(config, JSON.stringify({ address: '127.0.0.1', port: '1', session: 'none' }));

  const { stdout } = await runScenario(
    async (file) => {
      const assert = require('node:assert/strict');
      const { manager, stop } = await require('./support').startDevices(null);
      for (const session of [`${file}.missing`, file, { address: '127.0.0.1', port: 1, session: 'none' }]) {
        assert.equal(await manager.addMockServerSession(session), null);
      }
      stop();
    },
    { args: [config] },
  );

  assert.deepEqual(stdout.match(/^Failed to (parse config file\. |start mock client\.$)/gm), [
    'Failed to parse config file. ',
    'Failed to start mock client.',
    'Failed to start mock client.',
  ]);
});
