'use strict';

/** The final events of a test tone that plays. */
const toneEvents = {
  completed: { message: 'Reached end of playback.', phase: 'complete' },
  canceled: { message: 'Playback was canceled by an external actor.', phase: 'canceled' },
  busy: { message: 'An audio playback event is already underway.', phase: 'failure' },
};

/** Resolves with the payloads of a tone or calibration `operation` once the final one has come. */
function follow(operation) {
  const payloads = [];
  return new Promise((resolve) => {
    operation.on('data', (payload) => {
      payloads.push(payload);
      if (payload.phase !== 'fast-calibrate') {
        resolve(payloads);
      }
    });
  });
}

module.exports = { follow, toneEvents };
