'use strict';

// All layers share one include path, and the linker does not notice an include of inline code from a higher layer.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');

const { root } = require('./support');

// Lowest first. The layers of one rank do not know each other.
const RANKS = [
  ['Platform'],
  ['Utilities'],
  ['Network'],
  ['Protocol'],
  ['Device/Command'],
  ['Device/Configuration'],
  ['Device/State'],
  ['Device/Camera'],
  ['Device/File'],
  ['Device/Firmware', 'Device/Audio'],
  ['Device'],
  ['addon'],
];

// Plain records that any layer may include, and that include only each other.
const LEAVES = ['Device/ProductType.h', 'Device/Firmware/Firmware.h', 'Device/Command/CommandDescriptor.h'];

const SYSTEM_SPECIFIC = /\b_WIN32\b|#include <(windows\.h|winsock2\.h|unistd\.h|sys\/)/;

// Each file is named as an include names it.
function readSources(folder, prefix = '') {
  return fs.readdirSync(path.join(root, folder), { withFileTypes: true }).flatMap((entry) => {
    const file = path.join(folder, entry.name);
    const name = prefix + entry.name;
    if (entry.isDirectory()) {
      return readSources(file, `${name}/`);
    }
    return /\.(h|cpp)$/.test(name) ? [{ name, text: fs.readFileSync(path.join(root, file), 'utf8') }] : [];
  });
}

const sources = [
  ...readSources('devicelibrary/include'),
  ...readSources('devicelibrary/src'),
  ...readSources('addon', 'addon/'),
];

const layerOf = (name) => RANKS.flat().find((layer) => name.startsWith(`${layer}/`));
const rankOf = (name) => RANKS.findIndex((layers) => layers.includes(layerOf(name)));

function mayInclude(name, header) {
  if (header.includes('../')) {
    return false;
  }
  if (LEAVES.includes(name) || LEAVES.includes(header)) {
    return LEAVES.includes(header);
  }
  // A generated header is in no layer, and so ranks below them all.
  return layerOf(header) === layerOf(name) || rankOf(header) < rankOf(name);
}

test('a layer includes only itself and the layers below it', () => {
  assert.deepEqual(new Set(sources.map(({ name }) => layerOf(name))), new Set(RANKS.flat()));

  const offences = sources.flatMap(({ name, text }) =>
    [...text.matchAll(/^#include "(.+)"/gm)]
      .filter(([, header]) => !mayInclude(name, header))
      .map(([, header]) => `${name} includes ${header}`),
  );
  assert.deepEqual(offences, []);
});

test('only the back ends know which operating system they run on', () => {
  const offenders = sources
    .filter(({ name, text }) => !/^Platform\/(Windows|Posix)\//.test(name) && SYSTEM_SPECIFIC.test(text))
    .map(({ name }) => name);
  assert.deepEqual(offenders, []);
});
