#include "Utilities/Json.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zelmar::utilities {
namespace {

std::string Nested(int depth, const std::string& innermost) {
  return std::string(depth, '[') + innermost + std::string(depth, ']');
}

TEST(JsonTest, RefusesOnlyWhatReallyNestsTooDeeply) {
  for (const char* innermost : {"1", R"("[{")", R"("\"[")"}) {
    EXPECT_TRUE(ParseJson(Nested(MaxJsonDepth, innermost)).is_array()) << innermost;
  }
  EXPECT_TRUE(TryParseJson(Nested(MaxJsonDepth - 1, "[], {}, []")).is_array());

  for (const char* innermost : {"[]", "{}", R"("]]", [])", R"("\\", [])"}) {
    EXPECT_THROW(ParseJson(Nested(MaxJsonDepth, innermost)), std::length_error) << innermost;
    EXPECT_TRUE(TryParseJson(Nested(MaxJsonDepth, innermost)).is_discarded()) << innermost;
  }
}

TEST(JsonTest, ANumberReadsAsTheIntegerThatItTruncatesTo) {
  using nlohmann::json;
  const struct {
    json number;
    std::int32_t value;
  } cases[] = {
      {json::parse("7"), 7},
      {json::parse("7.9"), 7},
      {json::parse("-7.9"), -7},
      {json::parse("-0.5"), 0},
      {json::parse("2147483647"), 2147483647},
      {json::parse("-2147483648"), -2147483647 - 1},
      {json::parse("3000000000"), -1294967296},  // An integer keeps its low 32 bits.
      {json::parse("3e9"), -1294967296},
      {json::parse("-3500000000"), 794967296},
      {json::parse("-3.5e9"), 794967296},
      {json::parse("1e10"), 1410065408},
      {json::parse("18446744073709551615"), -1},
      {json::parse("18446744073709549568.0"), -2048},  // The largest double below 2^64.
      {json::parse("18446744073709551616.0"), -1},     // 2^64 and beyond: the largest unsigned integer.
      {json::parse("1e308"), -1},
      {json::parse("-9223372036854775808.0"), 0},
      {json::parse("-1e308"), 0},  // The smallest signed integer.
      {json::parse("-9223372036854777856.0"), 0},
      {json(std::numeric_limits<double>::infinity()), -1},
      {json(-std::numeric_limits<double>::infinity()), 0},
      {json(std::nan("")), 0},
      {json(true), 1},
      {json(false), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JsonInt32(c.number), c.value) << c.number.dump();
  }
  for (const json& other : {json(), json("7"), json::array({7}), json::object()}) {
    EXPECT_THROW(JsonInt32(other), json::type_error) << other.dump();
  }
}

}  // namespace
}  // namespace zelmar::utilities
