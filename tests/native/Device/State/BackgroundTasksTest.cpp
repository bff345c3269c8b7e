/*
 * Checks that Join cuts the pauses of running tasks short, waits for the tasks, and that new ones
 * are refused.
 */
#include "Device/State/BackgroundTasks.h"

#include <atomic>
#include <chrono>

#include <gtest/gtest.h>

namespace zelmar::device {
namespace {

TEST(BackgroundTasks, JoinWakesAndOutlastsEveryTaskAndLaterOnesAreDropped) {
  BackgroundTasks tasks;
  std::atomic<int> woken = 0;
  tasks.Run([] { throw 42; });
  for (int i = 0; i < 3; ++i) {
    // Pause gives false when it is cut short, so a woken task adds 1.
    tasks.Run([&] { woken += tasks.Pause(std::chrono::hours(1000)) ? 0 : 1; });
  }
  tasks.Join();
  EXPECT_EQ(woken, 3);
  EXPECT_FALSE(tasks.Run([] {}));
}

}  // namespace
}  // namespace zelmar::device
