'use strict';

const fs = require('node:fs');
const path = require('node:path');

const [preset, command] =
  process.platform === 'win32' ? ['windows', 'npm run build:windows'] : ['release', 'npm run build'];
const file = path.join(__dirname, 'build', preset, 'zelmar.node');

if (!fs.existsSync(file)) {
  throw new Error(`The native module ${file} is not built. Run "${command}" first.`);
}

module.exports = require(file);
