#include "Utilities/Json.h"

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

}  // namespace
}  // namespace zelmar::utilities
