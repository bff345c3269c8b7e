'use strict';

const zelmar = require('..');

console.log('Loaded the Zelmar device library. It exports:', Object.keys(zelmar));
