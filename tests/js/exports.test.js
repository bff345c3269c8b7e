'use strict';

const assert = require('node:assert/strict');
const { test } = require('node:test');

const { loadModule } = require('./support');

const zelmar = loadModule();

const words = (text) => text.trim().split(/\s+/);

// Each class with its methods, both in the order of their definition.
const classes = {
  WrappedZelmarDeviceManager: words(`
    getDevices initialize cleanUp getDevice getDefaultDevice getGenericUvcProducts addManagedUvcProducts
    removeManagedUvcProducts addMockDirectory removeMockDirectory addMockServerSession generateMockDeviceFile`),
  WrappedZelmarDevice: words(`
    getFirmwareBuildType isUpdatingFirmware getFirmwareVersion isConnected connection status getDeviceId getDeviceType
    getHardware getGenericCameraInfo getCommands hasCommand get getFirmwareVersionEmmc getVoiceLiftBarPosition set
    setStr readIotRegistration writeIotRegistration loadFirmware
    playTestTone fastCalibrate fastCalibrateWithStatus isDefaultAudioDevice
    powerCycle getSystemUsbSpeed setSystemUsbSpeed resetAudioSettings postConfigResetSettingsCleanUp
    voiceAmpMicRmsMonitor isUsbConnected isSubwooferConnected`),
  WrappedZelmarFirmwareLoad: ['cancel'],
  WrappedZelmarConnectionEmitter: [],
  WrappedZelmarDeviceStatusEmitter: [],
  WrappedZelmarTestTonePlayback: ['cancel'],
  WrappedZelmarFastCalibrate: [],
  WrappedZelmarVamMicRMSEmitter: ['cancel'],
};

const refusals = {
  WrappedZelmarDevice: 'zelmar::Device can only be constructed by native code.',
  WrappedZelmarFirmwareLoad:
    'ZelmarFirmwareLoad can only be constructed by native code using a device handle, a Buffer, and two booleans.',
  WrappedZelmarConnectionEmitter: 'ZelmarConnectionEmitter can only be constructed by native code.',
  WrappedZelmarDeviceStatusEmitter: 'WrappedDeviceStatusEmitter can only be constructed by native code.',
  WrappedZelmarTestTonePlayback: 'TestTonePlayback can only be constructed by native code using a device handle.',
  WrappedZelmarFastCalibrate: 'FastCalibrate can only be constructed by native code using a device handle.',
  WrappedZelmarVamMicRMSEmitter: 'WrappedVamMicRMSEmitter can only be constructed by native code.',
};

test('the module exports its classes with their methods, and one function', () => {
  assert.deepEqual(Object.keys(zelmar), [...Object.keys(classes), 'setVexaWallMountGrossResolver']);
  for (const [name, methods] of Object.entries(classes)) {
    const defined = Object.getOwnPropertyNames(zelmar[name].prototype).filter((key) => key !== 'constructor');
    assert.deepEqual(defined, methods, name);
  }
});

test('only native code constructs devices and their emitters, whatever the application passes', () => {
  for (const [name, refusal] of Object.entries(refusals)) {
    for (const args of [[], [42], [Symbol(), Buffer.alloc(1), true, true]]) {
      assert.throws(() => new zelmar[name](...args), { name: 'Error', message: `Objects of type ${refusal}` });
    }
  }
});

test('the resolver must be exactly one function', () => {
  for (const args of [[], [42], [() => {}, () => {}]]) {
    assert.throws(() => zelmar.setVexaWallMountGrossResolver(...args), {
      name: 'TypeError',
      message: 'setVexaWallMountGrossResolver expects one function argument.',
    });
  }
});
