'use strict';

// The JavaScript counterpart of Benchmark.h. Times are in milliseconds.

const ROUNDS = 5;
const SHORTEST_ROUND = 50;

async function timeCalls(work, calls) {
  const start = performance.now();
  for (let call = 0; call < calls; call++) {
    await work();
  }
  return performance.now() - start;
}

/** The time of one call of `work`, which may be asynchronous: the mean of the quickest of several rounds. */
async function measure(work) {
  let calls = 1;
  while ((await timeCalls(work, calls)) < SHORTEST_ROUND) {
    calls *= 2;
  }
  let quickest = Infinity;
  for (let round = 0; round < ROUNDS; round++) {
    quickest = Math.min(quickest, await timeCalls(work, calls));
  }
  return quickest / calls;
}

/** Prints one line with both times and their ratio. */
function report(name, time, floorName, floor) {
  const microseconds = (milliseconds) => `${(milliseconds * 1000).toFixed(3)} us`;
  console.log(
    `${name}: ${(time / floor).toFixed(2)} x ${floorName} (${microseconds(time)} against ${microseconds(floor)})`,
  );
}

module.exports = { measure, report };
