'use strict';

const assert = require('node:assert/strict');
const { test } = require('node:test');

const { loadTestModule, runScenario } = require('./support');

const { controls } = loadTestModule();

const [INTEGER_64, DEVICE_STATUS] = [2, 5];

test('a request settles once, with its first answer, however it ends', async () => {
  for (const [steps, outcome] of [
    [['first', 'second'], '200 first'],
    [['first', 'throw'], '200 first'],
    [['throw'], '499 thrown'],
    [['throw 42'], '499 A native exception was thrown'],
    [[], '499 The request ended without an answer.'],
  ]) {
    for (const onPool of [true, false]) {
      assert.equal(await controls.misbehave(onPool, ...steps), outcome);
    }
  }
});

test('a 64-bit value is a number only where that loses nothing, apart from the zoom and the clock', async () => {
  const safe = BigInt(Number.MAX_SAFE_INTEGER);
  for (const [name, value, number] of [
    ['zone_type_flags', safe, Number.MAX_SAFE_INTEGER],
    ['zone_type_flags', safe + 1n, safe + 1n],
    ['zone_type_flags', -1n, -1],
    ['zone_type_flags', -safe, -Number.MAX_SAFE_INTEGER],
    ['zone_type_flags', 1n - 2n ** 63n, 1n - 2n ** 63n],
    ['zoom_value', 2n ** 60n, 2 ** 60],
    ['real_time_clock', -1n, 2 ** 64],
  ]) {
    assert.deepEqual(await controls.settleRead(name, INTEGER_64, value, ''), { number });
  }
  assert.deepEqual(await controls.settleRead('pan_value', INTEGER_64, 7n, 'seven'), { number: 7, string: 'seven' });
});

test('a value above the safe range is also written to standard output', async () => {
  const { stdout } = await runScenario(() =>
    require('./support')
      .loadTestModule()
      .controls.settleRead('zone_type_flags', 2, 2n ** 53n, ''),
  );
  assert.equal(stdout, '64long: 9007199254740992\n');
});

test("a device status of the wrong length gives the decoder's text", async () => {
  assert.deepEqual(await controls.settleRead('device_status', DEVICE_STATUS, 0n, 'failed to get string'), {
    string: 'failed to get string',
  });
});

test('the kinds of value without a JavaScript form reject with their number', async () => {
  for (const kind of [-1, 4, 11, 12, 13, 15, 21, 22, 23, 24, 25, 26]) {
    const reason = await controls.settleRead('any', kind, 0n, '').catch((rejection) => rejection);
    assert.equal(reason, `unknown payload type: ${kind}`);
  }
});
