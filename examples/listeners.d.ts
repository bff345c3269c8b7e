// Tells TypeScript what useEventEmitter adds to the module's classes, with the names and payloads of their events.

import 'zelmar-device-library';

declare module 'zelmar-device-library' {
  interface WrappedZelmarDeviceManager extends Listenable<ManagerEvents> {}
  interface WrappedZelmarConnectionEmitter extends Listenable<ConnectionEvents> {}
  interface WrappedZelmarDeviceStatusEmitter extends Listenable<StatusEvents> {}
  interface WrappedZelmarVamMicRMSEmitter extends Listenable<LevelEvents> {}
  interface WrappedZelmarFirmwareLoad extends Listenable<FirmwareLoadEvents> {}
  interface WrappedZelmarTestTonePlayback extends Listenable<TestToneEvents> {}
  interface WrappedZelmarFastCalibrate extends Listenable<FastCalibrateEvents> {}
}
