#include "Network/Transport/DeviceGuid.h"

#include <gtest/gtest.h>

#include "support/Hex.h"

namespace zelmar::network::transport {
namespace {

TEST(DeviceGuid, ReadsAPropertyAsWindowsLaysItOutAndAShortOneAsZeros) {
  EXPECT_EQ(GuidToWideString(DevicePropertyToGuid(test::Hex("04030201 0605 0807 090a0b0c0d0e0f10 ffff"))),
            L"{01020304-0506-0708-090a-0b0c0d0e0f10}");
  EXPECT_EQ(DevicePropertyToGuid(utilities::Bytes(15, 1)), utilities::Guid{});
}

}  // namespace
}  // namespace zelmar::network::transport
