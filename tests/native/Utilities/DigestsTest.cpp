#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <random>

#include "Utilities/Crc16.h"
#include "Utilities/Crc32.h"
#include "Utilities/Md5.h"

namespace zelmar::utilities {
namespace {

TEST(Md5, AgreesWithRfc1321) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      // Where the padding just fits, spills over, and has a block to itself.
      {std::string(55, 'x'), "04364420e25c512fd958a70738aa8f72"},
      {std::string(56, 'x'), "668a72d5ba17f08e62dabcafad6db14b"},
      {std::string(64, 'x'), "c1bb4f81d892b2d57947682aeb252456"},
  };
  for (const auto& [message, expected] : cases) {
    Md5Digest digest{};
    EXPECT_EQ(Md5(AsBytes(message), digest), 0);
    EXPECT_EQ(Md5ToHex(digest), expected) << message;
  }
}

TEST(Md5, RefusesNullData) {
  Md5Digest digest{};
  EXPECT_EQ(Md5(Bytes(), digest), -1);
  EXPECT_EQ(digest, Md5Digest{});
}

TEST(Crc16, GivesTheModbusCheckValues) {
  EXPECT_EQ(Crc16({}), 0xFFFF);
  EXPECT_EQ(Crc16(AsBytes("123456789")), 0x4B37);
}

TEST(Crc32, AgreesWithZlibAndContinuesAnEarlierResult) {
  Bytes data(10'000);
  std::ranges::generate(data, std::minstd_rand());
  EXPECT_EQ(Crc32(0, data), crc32_z(0, data.data(), data.size()));
  EXPECT_EQ(Crc32(Crc32(0, AsBytes("12345")), AsBytes("6789")), 0xCBF43926);
  EXPECT_EQ(Crc32(0x1234, {}), 0x1234U);
}

}  // namespace
}  // namespace zelmar::utilities
