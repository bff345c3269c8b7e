'use strict';

const fs = require('node:fs');
const path = require('node:path');

// The modules that ship; package.json says the same in its "os" and "cpu" fields.
const builds = { win32: ['windows', 'npm run build:windows'], linux: ['release', 'npm run build'] };

if (!Object.hasOwn(builds, process.platform) || process.arch !== 'x64') {
  throw new Error(
    `The Zelmar device library runs on Windows and Linux (win32 and linux), on x64 only. ` +
      `This is ${process.platform} on ${process.arch}.`,
  );
}

const [preset, command] = builds[process.platform];
const file = path.join(__dirname, 'build', preset, 'zelmar.node');

if (!fs.existsSync(file)) {
  throw new Error(`The native module ${file} is not built. Run "${command}" first.`);
}

// Spelled out one by one: an ES module can import by name only what the source of a CommonJS module names.
const {
  WrappedZelmarDeviceManager,
  WrappedZelmarDevice,
  WrappedZelmarFirmwareLoad,
  WrappedZelmarConnectionEmitter,
  WrappedZelmarDeviceStatusEmitter,
  WrappedZelmarTestTonePlayback,
  WrappedZelmarFastCalibrate,
  WrappedZelmarVamMicRMSEmitter,
  setVexaWallMountGrossResolver,
} = require(file);

module.exports = {
  WrappedZelmarDeviceManager,
  WrappedZelmarDevice,
  WrappedZelmarFirmwareLoad,
  WrappedZelmarConnectionEmitter,
  WrappedZelmarDeviceStatusEmitter,
  WrappedZelmarTestTonePlayback,
  WrappedZelmarFastCalibrate,
  WrappedZelmarVamMicRMSEmitter,
  setVexaWallMountGrossResolver,
};
