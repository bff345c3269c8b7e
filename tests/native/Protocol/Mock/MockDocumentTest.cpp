#include "Protocol/Mock/MockDocument.h"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zelmar::protocol::channel {
namespace {

using nlohmann::json;

TEST(MockDocument, ReadsEveryKindOfValueWithoutThrowing) {
  const struct {
    const char* value;
    ValueKind kind;
    const char* asText;
    std::int32_t asInt;
    std::uint64_t asUInt64;
  } cases[] = {
      {"null", ValueKind::Absent, "", 0, 0},
      {R"({"a": 1})", ValueKind::Object, "", 0, 0},
      {"[1]", ValueKind::Array, "", 0, 0},
      {R"(" -12abc")", ValueKind::Text, " -12abc", -12, 0},
      {R"("abc")", ValueKind::Text, "abc", 0, 0},
      {R"("2147483648")", ValueKind::Text, "2147483648", 0, 0},
      {"true", ValueKind::Boolean, "", 0, 0},
      {"-1", ValueKind::SignedInteger, "", -1, std::numeric_limits<std::uint64_t>::max()},
      {"4294967297", ValueKind::UnsignedInteger, "", 1, 4294967297},
      {"3.7", ValueKind::Floating, "", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    json document;
    document["state"]["x"] = json::parse(c.value);
    EXPECT_EQ(MockDocumentExists({"state", "x"}, document), c.kind);
    EXPECT_EQ(MockDocumentGetString({"state", "x"}, document), c.asText);
    EXPECT_EQ(MockDocumentGetInt({"state", "x"}, document), c.asInt);
    EXPECT_EQ(MockDocumentGetUInt64({"state", "x"}, document), c.asUInt64);
    EXPECT_EQ(MockDocumentExists({"state", "x", "0"}, document), ValueKind::Absent);
  }
}

TEST(MockDocument, AnIotBlockWrittenAsAnObjectReadsAsText) {
  const json document = R"({"state": {"iotBlock": {"deviceId": "d"}}})"_json;
  EXPECT_EQ(MockDocumentGetString({"state", "iotBlock"}, document), R"({"deviceId":"d"})");
}

TEST(MockDocument, SettersCreateThePathButReplaceOnlyItsEnd) {
  json document = R"({"text": "t", "empty": null, "object": {"old": 1}})"_json;

  EXPECT_FALSE(MockDocumentSetString({"text", "a"}, document, "lost"));
  EXPECT_TRUE(MockDocumentSetString({"new", "a", "b"}, document, "v"));
  EXPECT_TRUE(MockDocumentSetInt({"empty", "a"}, document, 3));
  EXPECT_TRUE(MockDocumentSetInt64({"object"}, document, -5'000'000'000));

  EXPECT_EQ(document, R"({"text": "t", "empty": {"a": 3}, "object": -5000000000, "new": {"a": {"b": "v"}}})"_json);
  EXPECT_EQ(MockDocumentExists({"empty", "a"}, document), ValueKind::SignedInteger);
}

TEST(MockDocument, AResetReplacesAWholeSubtree) {
  const json defaults = R"({"state": {"zone": {"a": 1}}, "other": {"b": 2}})"_json;
  json document = R"({"state": {"zone": {"a": 5, "mine": 6}, "kept": 7}})"_json;

  EXPECT_TRUE(MockDocumentResetToDefault({"state", "zone"}, document, defaults));
  EXPECT_FALSE(MockDocumentResetToDefault({"state", "kept"}, document, defaults));
  EXPECT_FALSE(MockDocumentResetToDefault({"other", "missing"}, document, defaults));
  EXPECT_EQ(document, R"({"state": {"zone": {"a": 1}, "kept": 7}, "other": {}})"_json);

  document["state"] = "broken";
  EXPECT_FALSE(MockDocumentResetToDefault({"state", "zone"}, document, defaults));
  EXPECT_TRUE(MockDocumentResetToDefault({}, document, defaults));
  EXPECT_EQ(document, defaults);
}

TEST(MockDocument, AMatchingResetCopiesOnlyKeysThatContainThePart) {
  const json defaults = R"({"state": {"micGain": 1, "ampGainLevel": 2, "mute": 3}, "list": [1]})"_json;
  json document = R"({"state": {"micGain": 9, "mute": 9, "ownGain": 9}})"_json;

  EXPECT_TRUE(MockDocumentResetMatchingToDefault({"state"}, "gain", document, defaults));
  EXPECT_EQ(document["state"]["micGain"], 9);
  EXPECT_TRUE(MockDocumentResetMatchingToDefault({"state"}, "Gain", document, defaults));
  EXPECT_EQ(document["state"], R"({"micGain": 1, "ampGainLevel": 2, "mute": 9, "ownGain": 9})"_json);

  EXPECT_FALSE(MockDocumentResetMatchingToDefault({"missing"}, "", document, defaults));
  EXPECT_FALSE(MockDocumentResetMatchingToDefault({"list"}, "", document, defaults));
  document["state"] = 5;
  EXPECT_FALSE(MockDocumentResetMatchingToDefault({"state"}, "Gain", document, defaults));
}

TEST(MockDocument, AnArrayGrowsByAtMostOneElement) {
  json document = R"({"state": {"text": "t"}})"_json;
  const auto set = [&](const char* array, int index, const char* text) {
    return MockDocumentSetArrayElementValue({"state"}, array, index, {"x"}, document, text);
  };

  EXPECT_TRUE(set("list", 0, "first"));
  EXPECT_TRUE(set("list", 1, "second"));
  EXPECT_TRUE(set("list", 0, "changed"));
  EXPECT_FALSE(set("list", 3, "gap"));
  EXPECT_FALSE(set("list", -1, "negative"));
  EXPECT_FALSE(set("text", 0, "no array"));
  EXPECT_EQ(document["state"], R"({"text": "t", "list": [{"x": "changed"}, {"x": "second"}]})"_json);
}

}  // namespace
}  // namespace zelmar::protocol::channel
