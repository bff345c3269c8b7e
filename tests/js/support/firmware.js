'use strict';

/** A package of version 4.5.6 that every bar takes. */
function makePackage(size = 300) {
  const image = Buffer.alloc(size);
  [0xbf098ac1, 0, 4, 5, 6].forEach((field, index) => image.writeUInt32LE(field, 4 * index));
  return image;
}

/** Whether a load's event is its final one. */
const isFinal = ({ phase }) => ['complete', 'failure', 'abandoned'].includes(phase);

/** Resolves with the final event of a load. */
function outcome(load) {
  return new Promise((resolve) => {
    load.on('data', (event) => isFinal(event) && resolve(event));
  });
}

module.exports = { isFinal, makePackage, outcome };
