'use strict';

const path = require('node:path');

const root = path.resolve(__dirname, '..', '..', '..');

/** The build under test; scripts/run names it. */
const preset = process.env.ZELMAR_PRESET ?? (process.platform === 'win32' ? 'windows' : 'release');

const modulePath = path.join(root, 'build', preset, 'zelmar.node');
const testModulePath = path.join(root, 'build', preset, 'zelmar_test.node');

// In the debug builds the modules share the protobuf runtime, which ends the process if the same messages register twice.
function loadAlone(file, other) {
  if (other in require.cache) {
    throw new Error('A process can load only one of the two modules. Use runScenario for the other.');
  }
  return require(file);
}

/** The module as it ships, on the real clock, network and USB. */
const loadModule = () => loadAlone(modulePath, testModulePath);

/** The same bindings on the services of tests/support, with the fakes' `controls`. */
const loadTestModule = () => loadAlone(testModulePath, modulePath);

module.exports = { root, preset, modulePath, testModulePath, loadModule, loadTestModule };
