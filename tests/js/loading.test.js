'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { promisify } = require('node:util');
const { execFile: execFileCallback } = require('node:child_process');
const { pathToFileURL } = require('node:url');
const { test } = require('node:test');

const { loadModule, modulePath, preset, root, runScenario, temporaryFolder } = require('./support');

const execFile = promisify(execFileCallback);

const ships = ['release', 'windows'].includes(preset);

test("the package is the module's own exports, which an ES module can import by name", { skip: !ships }, async () => {
  const native = loadModule();
  assert.deepEqual(Object.entries(require(root)), Object.entries(native));

  const names = Object.keys(native);
  const script = `import { ${names.join(', ')} } from ${JSON.stringify(pathToFileURL(root).href + '/index.js')};
    console.log([${names.join(', ')}].map((value) => typeof value).join(' '));`;
  const { stdout } = await execFile(process.execPath, ['--input-type=module', '--eval', script]);
  assert.equal(stdout.trim(), names.map((name) => typeof native[name]).join(' '));
});

test('the example drives a simulated bar and ends by itself', { skip: !ships }, async () => {
  const { stdout } = await runScenario(() => require('../../examples'));

  assert.match(stdout, /^Found qorb5 (\w+)$[^]*-> { number: 70 }$[^]*^Event: disconnected \1$/m);
});

test('a package that is not built says which command builds it', (t) => {
  const index = path.join(temporaryFolder(t), 'index.js');
  fs.copyFileSync(path.join(root, 'index.js'), index);

  assert.throws(() => require(index), process.platform === 'win32' ? /"npm run build:windows"/ : /"npm run build"/);
});

test('on a system that it was not built for, the package says which ones it runs on', async () => {
  const systems = [
    ['darwin', 'x64'],
    ['darwin', 'arm64'],
    ['linux', 'arm64'],
    ['win32', 'ia32'],
  ];
  const { stdout } = await runScenario(
    (systems) => {
      for (const [platform, arch] of systems) {
        Object.defineProperty(process, 'platform', { value: platform });
        Object.defineProperty(process, 'arch', { value: arch });
        try {
          require('../..');
        } catch (error) {
          console.log(error.message);
        }
      }
    },
    { args: [systems] },
  );

  const supported = 'The Zelmar device library runs on Windows and Linux (win32 and linux), on x64 only.';
  assert.deepEqual(
    stdout.trimEnd().split('\n'),
    systems.map(([platform, arch]) => `${supported} This is ${platform} on ${arch}.`),
  );
});

test('a host of another name loads the module and receives its first double whole', async (t) => {
  const host = path.join(temporaryFolder(t), 'conference-app.exe');
  fs.copyFileSync(process.execPath, host);

  await runScenario(() => require('./support').loadModule(), { host });
  const { stdout } = await runScenario(() => console.log(require('./support').loadTestModule().controls.halve(3)), {
    host,
  });

  assert.equal(stdout, '1.5\n');
});

test('the module loads again after the worker that first loaded it has ended', async () => {
  await runScenario(async () => {
    const { once } = require('node:events');
    const { Worker } = require('node:worker_threads');
    const { loadModule, modulePath } = require('./support');

    for (let round = 0; round < 2; round++) {
      await once(new Worker(`require(${JSON.stringify(modulePath)})`, { eval: true }), 'exit');
    }
    loadModule();
  });
});

test('the module holds no path of the machine that built it', { skip: !ships }, () => {
  const folder = root.replace(/^[A-Z]:/, '').replaceAll('\\', '/');

  assert.ok(!fs.readFileSync(modulePath).includes(`${folder}/`));
});
