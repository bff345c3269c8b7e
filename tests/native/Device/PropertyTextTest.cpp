#include "Device/PropertyText.h"

#include <gtest/gtest.h>

namespace zelmar::device {
namespace {

TEST(PropertyText, AddressesAreReadLeniently) {
  using Values = std::vector<int>;
  const std::pair<const char*, std::optional<Values>> cases[] = {
      {"0a1b2c", Values{10, 27, 44}},
      {"0a:1b:2c", Values{10, 27, 44}},
      {"0a.;1b|2c,", Values{10, 27, 44}},
      {"0a1b2:", Values{10, 27, 2}},
      {"aa-bb", Values{170, -11, 11}},
      {"1: 2x:zz:4", Values{1, 2}},
      {":0a", Values{}},
      {"::", Values{}},
      {"1:100000000", std::nullopt},
  };
  for (const auto& [text, values] : cases) {
    EXPECT_EQ(ParseAddress(text), values) << text;
  }
}

TEST(PropertyText, BytesAreSigned) { EXPECT_EQ(TextToValues("A\xC3\xA9"), (std::vector{65, -61, -87})); }

}  // namespace
}  // namespace zelmar::device
