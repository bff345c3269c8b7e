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
    EXPECT_FALSE(claim->Done().IsRaised());
  }
  EXPECT_FALSE(update.IsRunning());
}

TEST(FirmwareUpdateState, AFinishedClaimDoesNotEndItsSuccessor) {
  FirmwareUpdateState update;
  auto first = update.TryClaim();
  update.Finish();
  EXPECT_TRUE(first->Done().IsRaised());

  const auto second = update.TryClaim();
  ASSERT_TRUE(second);
  first.reset();
  EXPECT_TRUE(update.IsRunning());
  EXPECT_FALSE(second->Done().IsRaised());
}

TEST(FirmwareUpdateState, AnUpdateLeftRunningCanOnlyBeTakenOver) {
  FirmwareUpdateState update;
  update.TryClaim()->LeaveRunning();
  EXPECT_FALSE(update.TryClaim());
  EXPECT_TRUE(update.TakeOver());
  EXPECT_FALSE(update.IsRunning());
}

TEST(FirmwareUpdateState, ShutdownReleasesTheWaiterAndRefusesClaims) {
  FirmwareUpdateState update;
  const auto claim = update.TryClaim();
  update.Shutdown();
  EXPECT_TRUE(claim->Done().IsRaised());
  EXPECT_FALSE(update.TakeOver());
}

}  // namespace
}  // namespace zelmar::device
