#include "Utilities/TaskQueue.h"

#include <gmock/gmock.h>

#include <atomic>
#include <optional>

#include "Utilities/PeriodicTask.h"
#include "Utilities/ScopeExit.h"
#include "Utilities/Signal.h"
#include "support/Eventually.h"
#include "support/Services/OutputCapture.h"
#include "support/Services/ShortenedClock.h"

namespace zelmar::utilities {
namespace {

using namespace std::chrono_literals;
using test::Eventually;
using testing::ElementsAre;

// A job that must not run, and raises a signal when it is destroyed.
Job Doomed(Signal& destroyed) {
  return [notice = ScopeExit([&destroyed] { destroyed.Raise(); })] { ADD_FAILURE() << "A dropped job ran."; };
}

TEST(TaskQueue, RunsJobsInOrderWhateverTheyThrow) {
  const test::OutputCapture output;
  std::string order;
  Signal allPosted;
  TaskQueue queue;
  queue.Post([&] {
    allPosted.Wait();
    queue.Post([&] { order += 'c'; });
    order += 'a';
    throw 42;
  });
  queue.Post([] { throw std::runtime_error("broken"); });
  queue.Post([&, letter = std::make_unique<char>('b')] { order += *letter; });
  allPosted.Raise();
  ASSERT_TRUE(Eventually([&] { return queue.IsIdle(); }));
  EXPECT_EQ(order, "abc");
  EXPECT_EQ(output.Text(), "broken\n");
}

TEST(TaskQueue, StopDropsWaitingJobsAndGivesUpOnTheRunningOne) {
  const test::PauseRecorder clock;
  Signal release;
  Signal waitingDropped;
  Signal lateDropped;
  TaskQueue queue;
  EXPECT_TRUE(queue.IsIdle());
  queue.Post([&] { release.Wait(); });
  EXPECT_FALSE(queue.IsIdle());
  queue.Post(Doomed(waitingDropped));
  EXPECT_TRUE(Eventually([&] { return queue.IsBusy(); }));
  EXPECT_EQ(queue.WaitingCount(), 1U);

  queue.Stop();
  EXPECT_TRUE(queue.IsBusy());
  EXPECT_TRUE(waitingDropped.IsRaised());
  EXPECT_FALSE(queue.Post(Doomed(lateDropped)));
  EXPECT_TRUE(lateDropped.IsRaised());
  EXPECT_THAT(clock.Pauses(), ElementsAre(50ms));
  EXPECT_THAT(clock.Timeouts(), ElementsAre(1s));
  release.Raise();
}

TEST(TaskQueue, DestructionWaitsForTheRunningJob) {
  Signal started;
  Signal dropped;
  bool finished = false;
  {
    TaskQueue queue;
    queue.Post([&] {
      started.Raise();
      dropped.Wait();
      platform::Sleep(500ms);
      finished = queue.IsWorkerThread();
    });
    queue.Post(Doomed(dropped));
    started.Wait();
  }
  EXPECT_TRUE(finished);
}

TEST(TaskQueue, ADroppedJobMayPostAsItIsDestroyed) {
  Signal dropped;
  TaskQueue queue;
  queue.Post([&] { dropped.Wait(); });
  queue.Post([followUp = ScopeExit([&] { queue.Post(Doomed(dropped)); })] {});
  queue.Stop();
  EXPECT_TRUE(dropped.IsRaised());
}

TEST(TaskQueue, AJobMayStopAndDestroyItsOwnQueue) {
  const test::PauseRecorder clock;
  Signal dropped;
  Signal done;
  auto queue = std::make_unique<TaskQueue>();
  queue->Post([&, notice = ScopeExit([&] { done.Raise(); })] {
    queue->Post(Doomed(dropped));
    queue->Stop();
    queue.reset();
  });
  done.Wait();
  EXPECT_TRUE(dropped.IsRaised());
  EXPECT_THAT(clock.Timeouts(), ElementsAre());
}

TEST(PeriodicTask, WaitsAPeriodBeforeItsFirstRunAndIsWokenByDestruction) {
  const test::PauseRecorder clock;
  const PeriodicTask task([] { ADD_FAILURE() << "It ran early."; }, 1000h);
  EXPECT_TRUE(Eventually([&] { return clock.Count(1000h) == 1; }));
}

TEST(PeriodicTask, CatchesUpAfterASlowRun) {
  const test::PauseRecorder clock;
  std::atomic<int> runs = 0;
  Signal release;
  const PeriodicTask task(
      [&] {
        ++runs;
        release.Wait();
      },
      200ms);
  EXPECT_TRUE(Eventually([&] { return runs > 0 && clock.Count(200ms) > 3; }));
  EXPECT_EQ(runs, 1);

  const test::ScopedClockFactors timerAtRest({.pause = 10'000});
  release.Raise();
  EXPECT_TRUE(Eventually([&] { return runs >= 3; }));
}

TEST(PeriodicTask, ItsTaskMayDestroyIt) {
  Signal stored;
  Signal gone;
  std::optional<PeriodicTask> task;
  task.emplace(
      [&, notice = ScopeExit([&] { gone.Raise(); })] {
        stored.Wait();
        task.reset();
      },
      200ms);
  stored.Raise();
  gone.Wait();
  EXPECT_FALSE(task.has_value());
}

TEST(Signal, TellsARaiseFromATimeOut) {
  Signal signal;
  EXPECT_FALSE(signal.WaitFor(1ms));
  EXPECT_FALSE(signal.PauseUnlessRaised(1ms));
  const std::jthread raiser([&] { signal.Raise(); });
  EXPECT_TRUE(signal.WaitFor(1h));
  EXPECT_TRUE(signal.PauseUnlessRaised(1h));
}

}  // namespace
}  // namespace zelmar::utilities
