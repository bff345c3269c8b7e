/*
 * Checks the time, GUID and COM services, and how ComScope pairs start-up with shutdown. The COM
 * fixture takes the service's place itself, so that it can choose the start-up result and count
 * the shutdowns.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <thread>
#include <tuple>

#include "Platform/Com.h"
#include "Platform/Guid.h"
#include "Platform/LocalTime.h"
#include "Platform/Service.h"

namespace zelmar::platform {
namespace {

TEST(LocalTime, ConvertsBothWaysInWinterAndSummer) {
  LocalTime& localTime = Service<LocalTime>::Get();
  // January and July of 2041, so that a zone with summer time is tried on both sides of it; the -1
  // leaves that choice to the conversion.
  for (const int month : {0, 6}) {
    const Result<std::time_t> time = localTime.FromCalendar(
        {.tm_sec = 56, .tm_min = 34, .tm_hour = 12, .tm_mday = 15, .tm_mon = month, .tm_year = 141, .tm_isdst = -1});
    ASSERT_TRUE(time.Ok());
    const Result<std::tm> calendar = localTime.ToCalendar(*time + 5);
    ASSERT_TRUE(calendar.Ok());
    EXPECT_EQ(std::tie(calendar->tm_year, calendar->tm_mon, calendar->tm_mday), std::tuple(141, month, 15));
    EXPECT_EQ(std::tie(calendar->tm_hour, calendar->tm_min, calendar->tm_sec), std::tuple(12, 35, 1));
  }
  EXPECT_FALSE(localTime.ToCalendar(std::numeric_limits<std::time_t>::max()).Ok());
}

TEST(GuidSource, MakesDistinctRandomGuids) {
  const Guid first = Service<GuidSource>::Get().Create().ValueOr({});
  EXPECT_NE(first, Service<GuidSource>::Get().Create().ValueOr({}));
  // A random GUID has version 4 in the top four bits here, and the variant bits 10 in the byte
  // below.
  EXPECT_EQ(first.data3 >> 12, 4);
  EXPECT_EQ(first.data4[0] >> 6, 2);
}

class ComScopeTest : public testing::Test, public Com {
 protected:
  ComScopeTest() { Service<Com>::Install(*this); }
  ~ComScopeTest() override { Service<Com>::Install(system_); }

  Result<> Initialize() override { return startUp_; }
  void Uninitialize() override { ++uninitialized_; }

  Com& system_ = Service<Com>::Get();
  Result<> startUp_;
  int uninitialized_ = 0;
};

TEST_F(ComScopeTest, BalancesOnlyItsOwnStartUpOnItsOwnThread) {
  std::optional<ComScope> scope;
  scope.emplace();
  scope.reset();
  EXPECT_EQ(uninitialized_, 1);

  // None of these three scopes may shut COM down: the first gives up its duty, the second ends on
  // another thread, and the third failed to start it.
  scope.emplace().KeepInitialized();
  scope.emplace();
  std::thread([&] { scope.reset(); }).join();
  startUp_ = Failure{"CoInitializeEx", 1};
  scope.emplace();
  scope.reset();
  EXPECT_EQ(uninitialized_, 1);
}

}  // namespace
}  // namespace zelmar::platform
