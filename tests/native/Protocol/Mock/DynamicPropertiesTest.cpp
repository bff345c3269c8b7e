/*
 * Checks the generators that give a mock device values which change between readings. A document
 * keeps them under its dynamic properties, keyed by a slash and the property's name. Evaluating a
 * name runs its generator, encodes the result as reply bytes and, for some names, writes the value
 * or the position in a sequence back into the state, which the next evaluation then reads.
 * Locations are put together from one generator for each part instead. Ranges one value wide make
 * random draws predictable, so whole replies can be compared.
 */
#include "Protocol/Mock/DynamicProperties.h"

#include <set>
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Utilities/Format.h"
#include "support/Hex.h"

namespace zelmar::protocol::channel {
namespace {

using nlohmann::json;
using test::Hex;

// The stored text becomes the property's value in the state, which for a sequence is its position.
// By default it is null, so the key exists and a test can see whether evaluation changed it.
json WithGenerator(const std::string& name, const char* generator, const char* stored = "null") {
  json document;
  document["dynamicProperties"]["/" + name] = json::parse(generator);
  document["state"][name] = json::parse(stored);
  return document;
}

// Each part's generator can draw only one value.
json WithLocation(const std::string& name, const json& parts) {
  json document;
  for (const auto& part : parts.items()) {
    document["dynamicProperties"]["/" + name + "/" + part.key()] = {"randomRange", part.value(), part.value()};
  }
  return document;
}

// Starts with a stale entry, which the defaults have to replace and not extend. Were it kept, each
// count in the last test would be one too high.
json DefaultGenerators(const char* type, const char* buildType) {
  json document = {{"buildType", buildType}, {"dynamicProperties", {{"/stale", 1}}}};
  DefaultDynamicProperties(type, document);
  return document["dynamicProperties"];
}

TEST(DynamicProperties, OnlyLocationsAreMadeDynamicByTheirParts) {
  const json document =
      R"({"dynamicProperties": {"/core1Temperature": [], "/locationInformation/x": [], "/rt60/x": []}})"_json;
  EXPECT_TRUE(MockDocumentHasDynamicProperty("core1Temperature", document));
  EXPECT_TRUE(MockDocumentHasDynamicProperty("locationInformation", document));
  EXPECT_FALSE(MockDocumentHasDynamicProperty("coreTemperature", document));
  // The name has a part with a generator, but it is not a location, so the part does not count.
  EXPECT_FALSE(MockDocumentHasDynamicProperty("rt60", document));
  EXPECT_FALSE(MockDocumentHasDynamicProperty("rt60", json::object()));
  // Read as a JSON pointer, "/0" would find the first element of this array. An array holds no
  // named generators, so the answer must be no.
  EXPECT_FALSE(MockDocumentHasDynamicProperty("0", R"({"dynamicProperties": [1]})"_json));
}

TEST(DynamicProperties, TheNameDecidesTheEncodingAndWhatIsNoted) {
  // The name sets the width: -30 leaves as ffe2, two bytes of big-endian two's complement, and 64
  // as the four bytes 00000040. Fractions are cut first, so the range from 64.9 to 64 is not
  // upside down. The largest unsigned uptime is sent as ffffffff but noted as -1. A negative byte
  // count gives no bytes, and so does a name or a generator kind without an encoding.
  const struct {
    const char* name;
    const char* generator;
    const char* reply;
    json noted;
  } cases[] = {
      {"echoAttenuationLevel", R"(["randomRange", -30, -30])", "ffe2", -30},
      {"coreTemperature", R"(["randomRange", 64.9, 64])", "00000040", 64},
      {"upTime", R"(["unsignedRandomRange", 4294967295, 4294967295])", "ffffffff", -1},
      {"roomTemperature", R"(["randomRange", 70, 70])", "46", nullptr},
      {"roomTemperature", R"(["randomByte", 70, 70])", "4646", nullptr},
      {"poe0Status", R"(["randomBytes", 2, 160, 160])", "a0a0", "0xa0, 0xa0"},
      {"poe1Status", R"(["randomBytes", -1, 0, 255])", "", "0"},
      {"other", R"(["randomRange", 1, 1])", "", nullptr},
      {"other", R"(["unheardOf", 1, 1])", "", nullptr},
      {"voiceAmpRmsLevel", R"(["byteSequence", 0])", "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + c.generator);
    json document = WithGenerator(c.name, c.generator);
    EXPECT_EQ(MockDocumentEvaluateDynamicProperty(c.name, document), Hex(c.reply));
    // Null in the table means that the state still holds the null stored at the start, so nothing
    // was noted.
    EXPECT_EQ(document["state"][c.name], c.noted);
  }
}

TEST(DynamicProperties, DrawsReachBothEndsOfTheirRangeAndNoFurther) {
  for (const char* generator : {R"(["randomByte", 0, 1])", R"(["randomBoolean"])"}) {
    json document = WithGenerator("x", generator);
    std::set<utilities::Bytes> seen;
    // With two possible values, the chance that 200 draws miss one of them is negligible.
    // Comparing the whole set also rules out a value outside the range.
    for (int i = 0; i < 200; ++i) {
      seen.insert(MockDocumentEvaluateDynamicProperty("x", document));
    }
    EXPECT_EQ(seen, (std::set{Hex("00"), Hex("01")})) << generator;
  }
}

TEST(DynamicProperties, SequencesPlayOnceButTheVoiceLevelRepeats) {
  // The first number is the count, and the values follow. A sequence plays from its stored
  // position and then gives zeros of the same width, with -1 as its position; a null position
  // counts as already finished. From position 1, the word sequence sends 8000 and 1000, then
  // zeros. The voice level instead begins at the start on null and wraps: after 01 02 03 01 it
  // stands at 1. A position of 7, past its end, also starts over; wrapping it would have begun
  // with 02.
  const struct {
    const char* name;
    const char* generator;
    const char* position;
    const char* fourReplies;
    int finalPosition;
  } cases[] = {
      {"testEeprom", R"(["byteSequence", 3, 1, 128, 6])", "0", "01 80 06 00", -1},
      {"testEeprom", R"(["byteSequence", 3, 1, 128, 6])", "null", "00 00 00 00", -1},
      {"testEmmc", R"(["wordSequence", 3, 1, 32768, 4096])", "1", "8000 1000 0000 0000", -1},
      {"x", R"(["dwordSequence", 1, 16909060])", "0", "01020304 00000000 00000000 00000000", -1},
      {"voiceAmpRmsLevel", R"(["byteSequence", 3, 1, 2, 3])", "null", "01 02 03 01", 1},
      {"voiceAmpRmsLevel", R"(["byteSequence", 3, 1, 2, 3])", "7", "01 02 03 01", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " from " + c.position);
    json document = WithGenerator(c.name, c.generator, c.position);
    utilities::Bytes replies;
    // The same document is used for all four calls, because the position moves in its state.
    for (int i = 0; i < 4; ++i) {
      const utilities::Bytes reply = MockDocumentEvaluateDynamicProperty(c.name, document);
      replies.insert(replies.end(), reply.begin(), reply.end());
    }
    EXPECT_EQ(replies, Hex(c.fourReplies));
    EXPECT_EQ(document["state"][c.name], c.finalPosition);
  }
}

TEST(DynamicProperties, MalformedGeneratorsThrow) {
  // The last generator announces three values but brings two. The stored 0 below makes a sequence
  // start at its first value.
  for (const char* generator :
       {"5", "[]", "[1, 2]", R"(["randomRange", 1])", R"(["randomRange", "1", 2])", R"(["randomRange", 2, 1])",
        R"(["randomBytes", 1, 2, 1])", R"(["randomBytes", 4096, 0, 1])", R"(["byteSequence", 3, 1, 2])"}) {
    json document = WithGenerator("x", generator, "0");
    EXPECT_THROW(MockDocumentEvaluateDynamicProperty("x", document), std::exception) << generator;
  }
  // 4095 bytes is the most that one generator may give; 4096 is among the refused ones above.
  json largest = WithGenerator("x", R"(["randomBytes", 4095, 0, 1])");
  EXPECT_EQ(MockDocumentEvaluateDynamicProperty("x", largest).size(), 4095U);
}

// A document number written with a fraction or an exponent, and the integer that it stands for written plainly.
struct WrittenNumber {
  const char* written;
  const char* plainly;
};

// Fractions are cut towards zero, so 7.9 is 7 and -0.5 is 0. Several values lie outside 32 bits,
// and 1e308 has to act like the largest unsigned 64-bit integer.
constexpr WrittenNumber WrittenNumbers[] = {{"3e9", "3000000000"},   {"-3.5e9", "-3500000000"},
                                            {"1e10", "10000000000"}, {"7.9", "7"},
                                            {"-0.5", "0"},           {"1e308", "18446744073709551615"}};

// Continues the search behind the inserted text, so a replacement that contains the placeholder is
// not replaced again. The placeholder must not be empty.
std::string Replace(std::string text, std::string_view placeholder, std::string_view by) {
  for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at)) {
    text.replace(at, placeholder.size(), by);
    at += by.size();
  }
  return text;
}

// Three replies in a row, or the point at which one throws, and what the state holds after them.
std::string Evaluations(const std::string& name, json document) {
  std::string replies;
  try {
    for (int i = 0; i < 3; ++i) {
      replies += utilities::ToHex(MockDocumentEvaluateDynamicProperty(name, document)) + " ";
    }
  } catch (const std::exception&) {
    // The failure becomes a word in the result, so two runs that fail at the same point compare
    // equal.
    replies += "throws ";
  }
  return replies + document.value("state", json()).dump();
}

TEST(DynamicProperties, AnArgumentWithAFractionOrExponentActsAsItsIntegerWrittenPlainly) {
  // N is the number under test. Each range is one value wide, so that every reply is known.
  const struct {
    const char* name;
    const char* generator;
    const char* position;
  } cases[] = {
      {"coreTemperature", R"(["randomRange", N, N])", "null"},
      {"upTime", R"(["unsignedRandomRange", N, N])", "null"},
      {"roomTemperature", R"(["randomByte", N, N])", "null"},
      {"poe0Status", R"(["randomBytes", 2, N, N])", "null"},
      {"poe0Status", R"(["randomBytes", N, 1, 1])", "null"},
      {"testEeprom", R"(["byteSequence", 2, N, 5])", "0"},
      {"testEeprom", R"(["byteSequence", N, 1, 2, 3, 4, 5, 6, 7])", "0"},
      {"testEmmc", R"(["wordSequence", 2, 1, N])", "0"},
      {"voiceAmpRmsLevel", R"(["byteSequence", N, 1, 2, 3, 4, 5, 6, 7])", "null"},
      {"x", R"(["dwordSequence", 1, N])", "0"},
  };
  for (const WrittenNumber& number : WrittenNumbers) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " " + Replace(c.generator, "N", number.written));
      const auto evaluate = [&](const char* written) {
        return Evaluations(c.name, WithGenerator(c.name, Replace(c.generator, "N", written).c_str(), c.position));
      };
      // Both sides are computed, since the rule is equal behaviour and not a certain reply. With
      // 7.9 as the count, for example, the byte sequence must play as with 7, for which seven
      // values are supplied. Where the plain integer makes a generator throw, the other form must
      // throw at the same reply.
      EXPECT_EQ(evaluate(number.written), evaluate(number.plainly));
    }
    for (const char* location : {"locationInformation", "locationInfoext", "locationInfoTdoa"}) {
      SCOPED_TRACE(std::string(location) + " " + number.written);
      const auto evaluate = [&](const char* written) {
        json document;
        for (const char* part : {"x", "y", "z", "p", "s", "r", "f", "g"}) {
          // The parts p, s and r get an unsigned range and the others a signed one, so both ways
          // of reading an argument are covered in one location.
          const bool isUnsigned = std::string_view("psr").find(*part) != std::string_view::npos;
          document["dynamicProperties"][std::string("/") + location + "/" + part] = json::parse(
              Replace(isUnsigned ? R"(["unsignedRandomRange", N, N])" : R"(["randomRange", N, N])", "N", written));
        }
        return Evaluations(location, document);
      };
      EXPECT_EQ(evaluate(number.written), evaluate(number.plainly));
    }
  }
}

TEST(DynamicProperties, AStoredLocationFieldHoldsOverItsGenerator) {
  // The fields are x, y, z and p, four bytes each with the lowest byte first. The stored 258 is
  // 0x102 and replaces the generated 5, giving 02010000; z has no generator and is zero; -2 and
  // 4294967294 have the same bits, feffffff.
  json document = WithLocation("locationInformation", {{"x", -2}, {"y", 5}, {"p", 4294967294U}});
  document["state"]["locationInformation"]["y"] = "258";
  const json before = document;
  EXPECT_EQ(MockDocumentEvaluateDynamicProperty("locationInformation", document),
            Hex("feffffff 02010000 00000000 feffffff"));
  // Unlike a sequence or a noted value, a location leaves nothing behind in the document.
  EXPECT_EQ(document, before);

  // The power is unsigned, so this range is not upside down.
  document["dynamicProperties"]["/locationInformation/p"] = {"randomRange", 0, 4294967295U};
  // Read as a signed 32-bit number, the upper end would be -1 and lie below 0.
  EXPECT_NO_THROW(MockDocumentEvaluateDynamicProperty("locationInformation", document));
}

TEST(DynamicProperties, TheExtendedLocationIsLittleEndianOnlyFromAHub) {
  // The parts d, n and f have no field of their own; together they make up the last two bytes,
  // 0012.
  json document =
      WithLocation("locationInfoext", {{"x", 1}, {"y", 2}, {"z", 3}, {"s", 4}, {"r", 5}, {"d", 1}, {"n", 1}, {"f", 2}});
  document["type"] = "qorb9";
  EXPECT_EQ(MockDocumentEvaluateDynamicProperty("locationInfoext", document),
            Hex("00000001 00000002 00000003 00000004 00000005 0012"));
  // Only the type changes. Each field keeps its place and has its own bytes reversed, the two-byte
  // one included: 0012 becomes 1200.
  document["type"] = "VEXA_SystemHub";
  EXPECT_EQ(MockDocumentEvaluateDynamicProperty("locationInfoext", document),
            Hex("01000000 02000000 03000000 04000000 05000000 1200"));
}

TEST(DynamicProperties, TheTdoaLocationExtendsTheExtendedOne) {
  // The reply opens with the layout of the extended location: x, y, z, then zeros for s and r,
  // which have no generator, and two packed bytes, 000c. After that come x and y again, z in two
  // bytes only, then g, b, v and c in four bytes each and two zero bytes. No type is set, and the
  // order is big-endian.
  json document = WithLocation(
      "locationInfoTdoa", {{"x", 1}, {"y", 2}, {"z", 3}, {"p", 1}, {"a", 1}, {"g", 6}, {"b", 7}, {"v", 8}, {"c", 9}});
  EXPECT_EQ(MockDocumentEvaluateDynamicProperty("locationInfoTdoa", document),
            Hex("00000001 00000002 00000003 00000000 00000000 000c"
                "00000001 00000002 0003 00000006 00000007 00000008 00000009 0000"));
}

TEST(DynamicProperties, EachProductAndBuildHasItsOwnGenerators) {
  const struct {
    const char* type;
    const char* buildType;
    std::size_t count;
    const char* telltale;
  } cases[] = {
      {"qorb5", "release", 12, "/ambientLightSensor"},
      {"qorb5", "manufacturing", 2, "/coreTemperature"},
      {"dual-qorb", "manufacturing", 8, "/rt60"},
      {"qorb7s", "development", 31, "/voiceAmpRmsLevel"},
      {"qorb9", "manufacturing", 13, "/poe1Status"},
      {"VEXA_SystemHub", "release", 17, "/locationInfoext/s"},
      {"VEXA_Other", "manufacturing", 40, "/poeGigabitRegister6"},
      {"VEXA_MicPod", "manufacturing", 47, "/ampVoltage"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.buildType);
    json document = {{"dynamicProperties", DefaultGenerators(c.type, c.buildType)}};
    const json& generators = document["dynamicProperties"];
    EXPECT_EQ(generators.size(), c.count);
    EXPECT_TRUE(generators.contains(c.telltale));
    for (const auto& generator : generators.items()) {
      // Takes the text between the first slash and the next, so "/locationInfoext/s" gives
      // "locationInfoext". Without a second slash, find returns npos, and substr cuts the huge
      // length down to the rest of the key.
      const std::string name = generator.key().substr(1, generator.key().find('/', 1) - 1);
      // A name without an encoding would give an empty reply, so this shows that each default
      // generator belongs to a property that can be sent.
      EXPECT_FALSE(MockDocumentEvaluateDynamicProperty(name, document).empty()) << name;
    }
  }
  // This product has no generators. The result is an empty object and not null, and the stale
  // entry is gone.
  EXPECT_EQ(DefaultGenerators("visk8", "release"), json::object());
}

}  // namespace
}  // namespace zelmar::protocol::channel
