'use strict';

const { execFile } = require('node:child_process');
const path = require('node:path');

// Runs in the child. A scenario whose promise never settles would otherwise end quietly, as a success.
async function play(scenario, args) {
  const unfinished = () => {
    throw new Error('The scenario still waits, but nothing keeps the process alive.');
  };
  process.once('beforeExit', unfinished);
  await scenario(...args);
  process.off('beforeExit', unfinished);
}

/**
 * Runs `scenario(...args)` in a Node.js process of its own, for what only a whole process shows: exit, teardown and
 * standard output. The function travels as text and `args` as JSON, so it sees none of the caller's variables; its
 * `require` resolves as in a test file, and `gc` is available.
 *
 * Resolves to `{ stdout, stderr }` if the process ends by itself, successfully, within `deadline` milliseconds.
 *
 * A scenario that leaves abruptly, through `process.exit` or an uncaught exception, names its `exitCode`, even if that
 * is 0. Node.js then frees nothing, so the sanitizer's leak check is left out.
 */
function runScenario(scenario, { args = [], exitCode, deadline = 120_000, host = process.execPath, env } = {}) {
  const source = `'use strict'; (${play})(${scenario}, ${JSON.stringify(args)});`;
  const leakCheck = exitCode === undefined ? {} : { LSAN_OPTIONS: 'detect_leaks=0' };
  const options = {
    cwd: path.dirname(__dirname),
    env: { ...process.env, ...leakCheck, ...env },
    timeout: deadline,
    killSignal: 'SIGKILL',
    maxBuffer: Infinity,
  };
  return new Promise((resolve, reject) => {
    execFile(host, ['--expose-gc', '--eval', source], options, (error, stdout, stderr) => {
      const outcome = error ? (error.signal ?? error.code) : 0;
      if (outcome === (exitCode ?? 0)) {
        resolve({ stdout: stdout.replaceAll('\r\n', '\n'), stderr: stderr.replaceAll('\r\n', '\n') });
      } else {
        const reason = error?.killed ? `did not end within ${deadline} ms` : `ended with ${outcome}`;
        reject(new Error(`The scenario ${reason}.\n${stdout}${stderr}`));
      }
    });
  });
}

module.exports = { runScenario };
