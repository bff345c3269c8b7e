'use strict';

// Each scenario is a process that must end by itself, in time and with the right code. The sanitizer builds also check
// every access on the way. They use the module as it ships.

const { describe, test } = require('node:test');

const { runScenario, temporaryFolder } = require('./support');

describe('the process survives', { concurrency: 4 }, () => {
  test('cleaning up while requests are under way, each of which still settles', () =>
    runScenario(async () => {
      const assert = require('node:assert/strict');
      const { loadModule, startDevices } = require('./support');
      const { device, stop } = await startDevices(null, { zelmar: loadModule(), simulated: ['qorb9'] });

      const requests = Array.from({ length: 1000 }, () => device.get('speaker_bass_level'));
      await requests[0];
      stop();

      const reasons = (await Promise.allSettled(requests)).flatMap(({ reason }) => reason ?? []);
      assert.deepEqual([...new Set(reasons)], ['The current device has no active connection.']);
    }));

  test('cleaning up, and collecting, from inside a listener', () =>
    runScenario(async () => {
      const { loadModule, startDevices } = require('./support');
      for (const listen of [
        ({ device }, listener) => device.voiceAmpMicRmsMonitor().on('data', listener),
        ({ manager, files }, listener) => {
          manager.on('device-list-change', listener);
          require('./support').remove(files[0]);
        },
      ]) {
        const started = await startDevices(null, { zelmar: loadModule(), simulated: ['qorb9'] });
        await new Promise((resolve) =>
          listen(started, () => {
            started.manager.cleanUp();
            started.manager.cleanUp();
            gc();
            resolve();
          }),
        );
        started.stop();
      }
    }));

  test('calls on stale objects, their collection, and a new start', () =>
    runScenario(async () => {
      const assert = require('node:assert/strict');
      const { eventually, loadModule, startDevices } = require('./support');
      const { manager, devices, folder, stop } = await startDevices(null, {
        zelmar: loadModule(),
        simulated: ['qorb9'],
      }).then(({ device, ...rest }) => rest);
      const gone = 'The current device has no active connection.';

      async function useAfterCleanUp(device) {
        const objects = [device, device.connection(), device.status(), device.voiceAmpMicRmsMonitor()];
        manager.cleanUp();
        gc();

        const reads = [device.get('up_time'), device.getVoiceLiftBarPosition(0), device.resetAudioSettings()];
        for (const { reason } of await Promise.allSettled(reads)) {
          assert.equal(reason, gone);
        }
        await assert.rejects(device.set('time', 1), { message: 'Failed to set value.', details: `: ${gone}` });
        await assert.rejects(device.fastCalibrate(), { message: 'FastCalibrate failed.', details: gone });
        for (const method of ['getDeviceId', 'isConnected', 'connection', 'status', 'voiceAmpMicRmsMonitor']) {
          assert.throws(() => device[method](), { name: 'Error', message: gone });
        }
        assert.equal(objects.at(-1).cancel(), null);
        return objects.map((object) => new WeakRef(object));
      }

      const stale = await useAfterCleanUp(devices.pop());
      await eventually(() => {
        gc();
        return stale.every((reference) => reference.deref() === undefined);
      });

      manager.initialize({ shouldMonitorFile: true });
      await manager.addMockDirectory(folder);
      const device = await eventually(() => manager.getDevices()[0]);
      assert.equal(await device.set('speaker_bass_level', 1), 'success');
      stop();
    }));

  test('the collection of a running manager, which closes its devices', (t) =>
    runScenario(
      async () => {
        const assert = require('node:assert/strict');
        const { eventually, loadModule, startDevices } = require('./support');
        const device = await startDevices(null, { zelmar: loadModule(), simulated: ['qorb9'] }).then(
          (started) => started.device,
        );
        device.voiceAmpMicRmsMonitor();

        await eventually(() => {
          gc();
          return device.get('up_time').then(
            () => false,
            () => true,
          );
        });
        assert.throws(() => device.isConnected(), /no active connection/);
      },
      { env: temporaryFiles(t) },
    ));

  test('an application whose own code fails or cleans up in the middle of a call', () =>
    runScenario(async () => {
      const assert = require('node:assert/strict');
      const { eventually, loadModule, startDevices } = require('./support');
      const { zelmar, manager, folder, stop } = await startDevices(null, {
        zelmar: loadModule(),
        simulated: ['qorb5'],
      });
      const restart = () => {
        manager.initialize({ shouldMonitorFile: true });
        manager.addMockDirectory(folder);
      };
      const supplyApplyEmit = (get) =>
        Object.defineProperty(zelmar.WrappedZelmarDeviceStatusEmitter.prototype, 'applyEmit', { get });

      const product = {
        get vid() {
          manager.cleanUp();
          return 1;
        },
        pid: 2,
      };
      manager.addManagedUvcProducts([product, product]);
      assert.equal(manager.getDevices(), null);

      supplyApplyEmit(() => undefined);
      restart();
      await assert.rejects(
        eventually(() => manager.getDevices().length),
        /Invalid argument|expected/,
      );

      supplyApplyEmit(() => {
        manager.cleanUp();
        return () => {};
      });
      const [device] = manager.getDevices();
      assert.throws(() => device.status(), /no active connection/);

      class Unwired extends zelmar.WrappedZelmarDeviceManager {}
      Unwired.prototype.applyEmit = {};
      const unwired = new Unwired();
      assert.throws(() => unwired.initialize({}));
      assert.equal(unwired.getDevices(), null);

      class Hasty extends zelmar.WrappedZelmarDeviceManager {
        get applyEmit() {
          return this.initialize({});
        }
      }
      assert.throws(() => new Hasty(), /still being constructed/);
      stop();
    }));

  for (const [ending, exitCode] of [
    ['process.exit', 3],
    ['an uncaught exception', 1],
  ]) {
    test(`${ending} in the middle of requests`, (t) =>
      runScenario(
        async (code) => {
          const { loadModule, startDevices } = require('./support');
          const { manager, device } = await startDevices(null, { zelmar: loadModule(), simulated: ['qorb9'] });
          globalThis.manager = manager;
          device.voiceAmpMicRmsMonitor();

          await Promise.race(Array.from({ length: 100 }, () => device.get('device_status')));
          if (code === 1) {
            throw new Error('The application has a fault.');
          }
          process.exit(code);
        },
        { args: [exitCode], exitCode, env: temporaryFiles(t) },
      ));
  }

  test('two workers beside the main thread, one of them terminated while it monitors', (t) =>
    runScenario(
      async () => {
        const assert = require('node:assert/strict');
        const { once } = require('node:events');
        const { Worker } = require('node:worker_threads');
        const { loadModule, startDevices } = require('./support');

        async function work() {
          const { once } = require('node:events');
          const { parentPort } = require('node:worker_threads');
          const { loadModule, startDevices } = require('./support');
          const { device, stop } = await startDevices(null, { zelmar: loadModule(), simulated: ['qorb9'] });
          await once(device.voiceAmpMicRmsMonitor(), 'data');
          parentPort.postMessage('monitoring');
          await once(parentPort, 'message');
          await device.get('up_time');
          stop();
        }

        const { simulate, stop } = await startDevices(null, { zelmar: loadModule() });
        const [terminated, finishing] = [0, 1].map(() => new Worker(`(${work})()`, { eval: true }));
        await Promise.all([once(terminated, 'message'), once(finishing, 'message')]);

        await terminated.terminate();
        finishing.postMessage('finish');
        assert.deepEqual(await once(finishing, 'exit'), [0]);

        // The main thread's classes are still its own.
        const device = await simulate('qorb5');
        assert.ok(device instanceof loadModule().WrappedZelmarDevice);
        await device.get('up_time');
        stop();
      },
      { env: temporaryFiles(t) },
    ));

  test('a worker that is terminated in the middle of requests and of a listener', (t) =>
    runScenario(
      async () => {
        const { once } = require('node:events');
        const { Worker } = require('node:worker_threads');

        async function work() {
          const { loadModule, startDevices } = require('./support');
          const { manager, device } = await startDevices(null, { zelmar: loadModule(), simulated: ['qorb9'] });
          globalThis.manager = manager;
          device.voiceAmpMicRmsMonitor().on('data', () => {
            Array.from({ length: 20 }, () => [device.get('geometry_info'), device.set('speaker_bass_level', 101)]);
            require('node:worker_threads').parentPort.postMessage('busy');
            for (;;) {}
          });
        }

        const worker = new Worker(`(${work})()`, { eval: true });
        await once(worker, 'message');
        await worker.terminate();
      },
      // Node.js never frees a promise that its environment can no longer settle.
      { exitCode: 0, env: temporaryFiles(t) },
    ));
});

test('a calibration that would go on for an hour delays neither the end of a worker nor process.exit', (t) =>
  runScenario(
    async () => {
      const { once } = require('node:events');
      const { Worker } = require('node:worker_threads');

      async function calibrate() {
        const { once } = require('node:events');
        const { zelmar, manager, device } = await require('./support').startDevices(null, { simulated: ['qorb5'] });
        globalThis.manager = manager;
        zelmar.controls.setClockFactors({ pause: 1000 });
        device.fastCalibrate();
        await once(device.status(), 'fast-calibration-in-progress');
        require('node:worker_threads').parentPort?.postMessage('calibrating');
      }

      const worker = new Worker(`(${calibrate})()`, { eval: true });
      await once(worker, 'message');
      await worker.terminate();

      require('./support').loadTestModule().controls.setClockFactors({});
      await calibrate();
      process.exit(0);
    },
    { exitCode: 0, env: temporaryFiles(t) },
  ));

test('a device that is kept after cleanUp keeps no thread', { skip: process.platform !== 'linux' }, () =>
  runScenario(async () => {
    const fs = require('node:fs/promises');
    const { eventually, startDevices } = require('./support');
    const threads = async () => (await fs.readdir('/proc/self/task')).length;
    const before = await threads();

    globalThis.kept = await startDevices(null, { simulated: ['qorb9', 'visk8'] });
    globalThis.kept.stop();

    await eventually(async () => (await threads()) === before);
  }),
);

// For a scenario that cannot remove its temporary files itself.
function temporaryFiles(t) {
  const folder = temporaryFolder(t);
  return { TMPDIR: folder, TEMP: folder };
}
