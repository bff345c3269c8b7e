'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const cell = new Int32Array(new SharedArrayBuffer(4));

/**
 * Removes a file or a folder, if it exists. Windows refuses while a manager happens to be scanning it, and for an empty
 * folder the `maxRetries` of `rmSync` do not cover that.
 */
function remove(target) {
  for (let attempt = 1; ; attempt++) {
    try {
      return fs.rmSync(target, { recursive: true, force: true });
    } catch (error) {
      if (attempt === 1000) {
        throw error;
      }
      Atomics.wait(cell, 0, 0, 5);
    }
  }
}

/** A new, empty folder that is removed when the test `t` ends. */
function temporaryFolder(t) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zelmar-'));
  t.after(() => remove(folder));
  return folder;
}

module.exports = { remove, temporaryFolder };
