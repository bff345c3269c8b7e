// Tells TypeScript that the module's event sources are EventEmitters, with the names and payloads of their events.
// The application makes them so, as the README shows; then it imports this file for its types alone:
//
//   import type {} from 'zelmar-device-library/listeners';          (TypeScript)
//   /** @import {} from 'zelmar-device-library/listeners' */         (JavaScript checked by TypeScript)
//
// There is no module behind it, so an import that is not for types alone fails as the application runs.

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
