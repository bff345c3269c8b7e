'use strict';

const { EventEmitter } = require('node:events');

/**
 * Makes an EventEmitter of every class of the module that reports events. The module delivers each event through the
 * object's `applyEmit`, and leaves it to the application to supply that. Call this before constructing a manager.
 *
 * @param {typeof import('zelmar-device-library')} zelmar
 */
function useEventEmitter(zelmar) {
  for (const [name, { prototype }] of Object.entries(zelmar)) {
    if (name.startsWith('Wrapped') && name !== 'WrappedZelmarDevice') {
      Object.setPrototypeOf(prototype, EventEmitter.prototype);
      /** @type {(emitter: EventEmitter, event: string, payload: unknown) => unknown} */
      prototype.applyEmit = (emitter, event, payload) => emitter.emit(event, payload);
    }
  }
  return zelmar;
}

module.exports = { useEventEmitter };
