'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

/** A new, empty folder that is removed when the test `t` ends. */
function temporaryFolder(t) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zelmar-'));
  t.after(() => fs.rmSync(folder, { recursive: true, force: true, maxRetries: 10 }));
  return folder;
}

module.exports = { temporaryFolder };
