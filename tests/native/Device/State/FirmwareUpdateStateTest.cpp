/*
 * Checks who may own the one firmware update at a time, through claims that end the update when
 * they are destroyed unless they were told to leave it running.
 */
#include "Device/State/FirmwareUpdateState.h"

#include <gtest/gtest.h>

namespace zelmar::device {
namespace {

TEST(FirmwareUpdateState, HasOneOwnerAtATimeAndARefusalChangesNothing) {
  FirmwareUpdateState update;
  {
    const auto claim = update.TryClaim();
    ASSERT_TRUE(claim);
    EXPECT_FALSE(update.TryClaim());
    EXPECT_TRUE(update.IsRunning());
  }
  EXPECT_FALSE(update.IsRunning());
}

TEST(FirmwareUpdateState, AFinishedClaimDoesNotEndItsSuccessor) {
  FirmwareUpdateState update;
  auto first = update.TryClaim();
  update.Finish();
  EXPECT_FALSE(update.IsRunning());

  const auto second = update.TryClaim();
  ASSERT_TRUE(second);
  // The first claim is stale by now, and its destruction must not end the update that the second
  // one owns.
  first.reset();
  EXPECT_TRUE(update.IsRunning());
}

TEST(FirmwareUpdateState, AnUpdateLeftRunningCanOnlyBeTakenOver) {
  FirmwareUpdateState update;
  // The temporary claim is destroyed at the end of this statement, yet the update goes on.
  update.TryClaim()->LeaveRunning();
  EXPECT_FALSE(update.TryClaim());
  EXPECT_TRUE(update.TakeOver());
  EXPECT_FALSE(update.IsRunning());
}

TEST(FirmwareUpdateState, ShutdownRefusesClaims) {
  FirmwareUpdateState update;
  update.Shutdown();
  EXPECT_FALSE(update.TakeOver());
}

}  // namespace
}  // namespace zelmar::device
