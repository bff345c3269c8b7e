'use strict';

// The module as it ships plays the test tone on a simulated bar, which has no endpoint of its own and so plays on the
// system's default output: here the silent sink of the sound server that scripts/with-sound-server starts. What that
// sink plays is recorded from its monitor.

const assert = require('node:assert/strict');
const { execFileSync, spawn, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, test } = require('node:test');

const {
  eventually,
  follow,
  loadModule,
  preset,
  remove,
  root,
  runScenario,
  startDevices,
  toneEvents,
} = require('./support');

const { completed, canceled, busy } = toneEvents;

const sampleRate = 44100;
const bytesPerFrame = 4; // 16-bit stereo, as the clip
const format = ['--format=s16le', `--rate=${sampleRate}`, '--channels=2'];

const server = process.env.ZELMAR_SOUND_SERVER;
const elsewhere = process.platform !== 'linux' && 'The sound server of these tests runs on Linux.';
const noServer =
  elsewhere ||
  (!server && 'No sound server: scripts/test, or scripts/with-sound-server <command>, starts one for its command.');

// A sound server's clients keep a cookie file, by default in the user's home.
const clientFolder = fs.mkdtempSync(path.join(os.tmpdir(), 'zelmar-'));
after(() => remove(clientFolder));
const cookie = path.join(clientFolder, 'cookie');
if (server) {
  Object.assign(process.env, { PULSE_SERVER: server, PULSE_COOKIE: cookie });
}

/** The frames of the clip that the module plays. */
function clipFrames() {
  const clip = fs.readFileSync(path.join(root, 'build', preset, 'generated', 'TestClip.wav'));
  return clip.subarray(clip.indexOf('data', 12) + 8);
}

/**
 * The frames in which some sample is louder than the least step, in order: where a server inserts silence (at the
 * start, or after the stream ran dry for a moment), or rounds the faintest samples, these still follow one another.
 */
function audibleFrames(frames) {
  const audible = Buffer.alloc(frames.length);
  let length = 0;
  for (let offset = 0; offset + bytesPerFrame <= frames.length; offset += bytesPerFrame) {
    if (Math.abs(frames.readInt16LE(offset)) > 1 || Math.abs(frames.readInt16LE(offset + 2)) > 1) {
      length += frames.copy(audible, length, offset, offset + bytesPerFrame);
    }
  }
  return audible.subarray(0, length);
}

const seconds = (bytes) => bytes.length / bytesPerFrame / sampleRate;

/** How many seconds pass from the first frame of `frames` that `audibleFrames` keeps to the last. */
function soundSpan(frames) {
  const audible = (offset) => Math.abs(frames.readInt16LE(offset)) > 1 || Math.abs(frames.readInt16LE(offset + 2)) > 1;
  let first = 0;
  let last = frames.length - (frames.length % bytesPerFrame) - bytesPerFrame;
  for (; first <= last && !audible(first); first += bytesPerFrame);
  for (; last >= first && !audible(last); last -= bytesPerFrame);
  return last < first ? 0 : (last - first) / bytesPerFrame / sampleRate + 1 / sampleRate;
}

/**
 * Where `heard` stands in `played`, as a frame count, if it is a run of `played` that begins within `slack` seconds of
 * its start. The server may let the first milliseconds of a stream go by unheard, which are the faintest of the fade.
 */
function findRun(heard, played, slack) {
  for (let start = 0; start <= slack * sampleRate * bytesPerFrame; start += bytesPerFrame) {
    if (heard.equals(played.subarray(start, start + heard.length))) {
      return start / bytesPerFrame;
    }
  }
  return undefined;
}

// The server's own tools run as they were built, without a sanitizer that this process may have been given.
const { LD_PRELOAD, ...toolEnvironment } = process.env;

/** Records the default sink's monitor, from the moment that the first frames arrive. */
async function record(t) {
  const recorder = spawn('parec', ['--device=@DEFAULT_MONITOR@', ...format, '--raw', '--latency-msec=20'], {
    env: toolEnvironment,
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const chunks = [];
  let length = 0;
  let soundAt;
  let errors = '';
  recorder.stdout.on('data', (chunk) => {
    chunks.push(chunk);
    // The recorder sends whole frames, and a sound lasts for many.
    soundAt ??= audibleFrames(chunk.subarray(0, chunk.length - (chunk.length % bytesPerFrame))).length
      ? length
      : undefined;
    length += chunk.length;
  });
  recorder.stderr.on('data', (chunk) => (errors += chunk));
  const exited = new Promise((resolve) => recorder.on('close', resolve));
  t.after(() => {
    recorder.kill();
    return exited;
  });
  await eventually(() => length > 0 || recorder.exitCode !== null);
  assert.ok(length > 0, `parec ended with ${recorder.exitCode}: ${errors}`);
  return {
    /** How many seconds have been recorded since the first sound, if there was one. */
    soundFor: () => (soundAt === undefined ? undefined : (length - soundAt) / bytesPerFrame / sampleRate),
    /** Resolves with all that was recorded, once `more` seconds have come after this call. */
    async stop(more) {
      const end = length + more * sampleRate * bytesPerFrame;
      await eventually(() => length >= end);
      return Buffer.concat(chunks);
    },
  };
}

/** A function that gives the time at which `operation` emitted its first event. */
function timeOfFirstEvent(operation) {
  let at;
  operation.on('data', () => (at ??= Date.now()));
  return () => at;
}

/** The streams that the server plays, one line each. */
const streams = () =>
  execFileSync('pactl', ['list', 'short', 'sink-inputs'], { env: toolEnvironment, encoding: 'utf8' }).trim();

test('the tone plays the whole clip on the default output, refuses a second one meanwhile, and completes', {
  skip: noServer,
}, async (t) => {
  const recording = await record(t);
  const { device } = await startDevices(t, { zelmar: loadModule(), simulated: ['qorb5'] });
  const started = Date.now();
  const tone = device.playTestTone();
  const endedAt = timeOfFirstEvent(tone);
  const ended = follow(tone);
  await eventually(() => recording.soundFor() > 0.5);
  assert.deepEqual(await follow(device.playTestTone()), [busy]);
  assert.deepEqual(await ended, [completed]);
  const duration = (endedAt() - started) / 1000;

  const clip = clipFrames();
  const played = audibleFrames(clip);
  const recorded = await recording.stop(0.5);
  const heard = audibleFrames(recorded);
  const start = findRun(heard, played, 0.05);
  // Where the stream ran dry, the server played silence, and the wait of the clip's length then ended that much early.
  const dry = Math.max(0, soundSpan(recorded) - seconds(heard) - (soundSpan(clip) - seconds(played)));
  t.diagnostic(`Heard ${seconds(heard)} s of the clip's ${seconds(played)} s from frame ${start}, in ${duration} s`);
  t.diagnostic(`The stream ran dry for ${dry} s`);
  assert.notEqual(start, undefined, 'What was heard is not the clip.');
  assert.ok(seconds(played) - seconds(heard) < 0.1 + dry, `Only ${seconds(heard)} s of the clip was heard.`);
  await eventually(() => streams() === '');
});

// The last event comes as soon as the output has been released. The JavaScript thread is then held for a second, so
// what awaits that event goes on a second later: its time is taken in a listener.
test('a cancel ends the tone at once: its stream leaves and the sound stops', { skip: noServer }, async (t) => {
  const recording = await record(t);
  const { device } = await startDevices(t, { zelmar: loadModule(), simulated: ['qorb5'] });
  const tone = device.playTestTone();
  const endedAt = timeOfFirstEvent(tone);
  const ended = follow(tone);
  await eventually(() => recording.soundFor() > 1);
  assert.notEqual(streams(), '');

  const heardBefore = recording.soundFor();
  const canceledAt = Date.now();
  tone.cancel();
  assert.deepEqual(await ended, [canceled]);
  const waited = endedAt() - canceledAt;
  await eventually(() => streams() === '');
  const heard = audibleFrames(await recording.stop(0.5));
  t.diagnostic(`Ended ${waited} ms after the cancel; heard ${seconds(heard)} s, ${heardBefore} s before the cancel`);
  assert.ok(waited < 500, `The tone ended ${waited} ms after the cancel.`);
  assert.notEqual(findRun(heard, audibleFrames(clipFrames()), 0.05), undefined, 'What was heard is not the clip.');
  assert.ok(seconds(heard) < heardBefore + 0.5, `The tone sounded on after the cancel: ${seconds(heard)} s heard.`);
});

test('without a sound server the tone fails to open the output', {
  skip: elsewhere || (fs.existsSync('/dev/snd') && 'This machine has sound devices, which need no server.'),
}, async () => {
  const env = { PULSE_SERVER: `unix:${path.join(clientFolder, 'none')}`, PULSE_COOKIE: cookie };
  await runScenario(
    async () => {
      const assert = require('node:assert/strict');
      const { follow, loadModule, startDevices } = require('./support');
      const { device, stop } = await startDevices(null, { zelmar: loadModule(), simulated: ['qorb5'] });
      const failed = { message: 'Failed to initialize playback device.', phase: 'failure' };
      assert.deepEqual(await follow(device.playTestTone()), [failed]);
      stop();
    },
    { env },
  );
});

test('the sound server of a run ends with it, however the command ends', {
  skip:
    elsewhere ||
    (spawnSync('pulseaudio', ['--version'], { env: toolEnvironment }).status !== 0 && 'No sound server is installed.'),
}, async () => {
  // The command names the server's folder, then ends by itself, by a crash or by a Ctrl-C to its whole process group.
  const cases = [
    { ending: 'exit 3', status: 3 },
    { ending: 'kill -SEGV $$', status: 128 + 11 },
    { ending: 'exec sleep 60', interrupt: true, status: 130 },
  ];
  for (const { ending, interrupt, status } of cases) {
    const command = ['bash', '-c', `echo "$ZELMAR_SOUND_SERVER"; ${ending}`];
    const run = spawn(path.join(root, 'scripts', 'with-sound-server'), command, {
      env: toolEnvironment,
      detached: true,
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let output = '';
    let errors = '';
    run.stdout.on('data', (chunk) => (output += chunk));
    run.stderr.on('data', (chunk) => (errors += chunk));
    const exited = new Promise((resolve) => run.on('close', resolve));
    await eventually(() => output.includes('\n') || run.exitCode !== null);
    const folder = path.dirname(output.trim().replace(/^unix:/, ''));
    assert.match(folder, /zelmar-sound/, `${ending}: ${errors}`);
    if (interrupt) {
      process.kill(-run.pid, 'SIGINT');
    }
    assert.equal(await exited, status, `${ending}: ${errors}`);
    assert.doesNotMatch(errors, /sound server/, ending);
    assert.equal(fs.existsSync(folder), false, ending);
    // Its command line names its folder.
    const running = spawnSync('pgrep', ['-f', '--', folder], { env: toolEnvironment });
    assert.equal(running.status, 1, `${ending}: the server runs on.`);
  }
});
