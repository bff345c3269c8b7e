#!/usr/bin/env node
// Writes the built-in test tone, a WAV file, to the path given. The build runs this.
'use strict';

const fs = require('node:fs');

const sampleRate = 44100;
const channels = 2;
const bytesPerSample = 2;
const seconds = 12;
const fadeSeconds = 0.5;
const frequency = 440;
const peak = 32767 * 10 ** (-20 / 20); // -20 dBFS

const bytesPerFrame = channels * bytesPerSample;

function littleEndian(value, size) {
  const bytes = Buffer.alloc(size);
  bytes.writeUIntLE(value, 0, size);
  return bytes;
}

// Every body here has an even length, so none needs padding.
function chunk(id, ...parts) {
  const body = Buffer.concat(parts.map((part) => Buffer.from(part)));
  return Buffer.concat([Buffer.from(id), littleEndian(body.length, 4), body]);
}

function formatChunk() {
  const pcm = 1;
  return chunk(
    'fmt ',
    littleEndian(pcm, 2),
    littleEndian(channels, 2),
    littleEndian(sampleRate, 4),
    littleEndian(sampleRate * bytesPerFrame, 4),
    littleEndian(bytesPerFrame, 2),
    littleEndian(bytesPerSample * 8, 2),
  );
}

function infoChunk() {
  return chunk('LIST', 'INFO', chunk('INAM', 'Test tone\0'), chunk('ICMT', '440 Hz at -20 dBFS on both channels\0'));
}

// The tone swells and dies away along half a cosine, so that it neither starts nor ends with a click.
function sampleAt(time) {
  const fade = Math.min(1, time / fadeSeconds, (seconds - time) / fadeSeconds);
  const gain = (1 - Math.cos(Math.PI * fade)) / 2;
  return Math.round(peak * gain * Math.sin(2 * Math.PI * frequency * time));
}

function dataChunk() {
  const samples = Buffer.alloc(seconds * sampleRate * bytesPerFrame);
  for (let offset = 0; offset < samples.length; offset += bytesPerSample) {
    samples.writeInt16LE(sampleAt(Math.floor(offset / bytesPerFrame) / sampleRate), offset);
  }
  return chunk('data', samples);
}

fs.writeFileSync(process.argv[2], chunk('RIFF', 'WAVE', formatChunk(), infoChunk(), dataChunk()));
