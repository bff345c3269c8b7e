#include "Utilities/Crc16.h"

#include <gtest/gtest.h>

namespace zelmar::utilities {
namespace {

TEST(Crc16, GivesTheModbusCheckValues) {
  EXPECT_EQ(Crc16({}), 0xFFFF);
  EXPECT_EQ(Crc16(AsBytes("123456789")), 0x4B37);
}

}  // namespace
}  // namespace zelmar::utilities
