// The README's "Using it", in TypeScript. It compiles with `tsc --strict` as it stands.

import { EventEmitter } from 'node:events';
import * as zelmar from 'zelmar-device-library';
import type {} from 'zelmar-device-library/listeners'; // Types alone: `on`, `once` and the like, by event.

for (const [name, { prototype }] of Object.entries(zelmar)) {
  if (name.startsWith('Wrapped') && name !== 'WrappedZelmarDevice') {
    Object.setPrototypeOf(prototype, EventEmitter.prototype);
    prototype.applyEmit = (emitter: EventEmitter, event: string, payload: unknown) => emitter.emit(event, payload);
  }
}

const manager = new zelmar.WrappedZelmarDeviceManager();
manager.on('device-list-change', (devices) => console.log(devices.map((device) => device.getDeviceId())));
manager.initialize({ shouldMonitorUsb: true });

for (const device of manager.getDevices() ?? []) {
  device.get('speaker_volume').then(console.log, console.error);
}
process.once('SIGINT', () => manager.cleanUp()); // Until then the manager keeps the process alive.
