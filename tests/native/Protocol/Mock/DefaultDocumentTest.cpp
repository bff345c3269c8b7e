/*
 * Checks the document that a mock device starts with, built from a short device description and
 * filled with the defaults of its product and build. The tests build a document and read values
 * back from its state, its list of components and, for a hub, the documents nested in it for its
 * bars and pods. One byte of the status text tells which components are present, and several tests
 * compare it with the list. The last tests cover the helpers that make up serial numbers and
 * addresses from a time and that read the status text.
 */
#include "Protocol/Mock/DefaultDocument.h"

#include <chrono>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Protocol/Mock/Defaults/MockDeviceStatus.h"
#include "Protocol/Mock/Defaults/MockIdentity.h"

namespace zelmar::protocol::channel {
namespace {

using nlohmann::json;
using testing::ElementsAre;
using testing::EndsWith;
using testing::StartsWith;

// Fifteen zeros, found where a hub or one of its components has no serial number.
constexpr char NoSerialNumber[] = "000000000000000";

// A refused description leaves the optional empty, and value() then throws bad_optional_access.
// That is not the type_error expected for values of the wrong kind, so the two failures stay
// apart.
json DefaultsOf(const std::string& device) { return MakeDefaultDocument(json::parse(device)).value(); }

// The type always says hub; the three counts decide what is really built. The serial number and
// firmware version are given so that tests can see where they end up.
json VexaDefaults(int hubs, int bars, int pods, const char* buildType = "release") {
  const json device = {{"type", "VEXA_SystemHub"},
                       {"buildType", buildType},
                       {"serialNumber", "HUB1"},
                       {"VEXA_SystemHub_count", hubs},
                       {"VEXA_AudioBar_count", bars},
                       {"VEXA_MicPod_count", pods},
                       {"state", {{"firmwareVersion", "2.0.1"}}}};
  return MakeDefaultDocument(device).value();
}

// "model:port" of each listed component.
std::vector<std::string> Components(const json& document) {
  std::vector<std::string> components;
  for (const json& component : document.at("hardwareComponents")) {
    // A component without a port falls back to a null value, which prints as "null".
    components.push_back(component.value("model", "") + ":" + component.value("portNumber", json()).dump());
  }
  return components;
}

// Byte 10 has one bit for each component besides the main unit: a Qorb9 with two bars gives 0x03,
// and a hub with two bars and one pod gives three bits, 0x13.
int PresenceBits(const json& document) { return ReadMockDeviceStatus(document)[10]; }

TEST(DefaultDocument, EachProductHasItsOwnBuildTypesAndFirmware) {
  const struct {
    const char* type;
    const char* releaseFirmware;
    const char* operationalKey;
    const char* manufacturingKey;  // Null if the product has no such build.
  } cases[] = {
      {"qorb5", "1.4.67187", "selectedMotif", "lcdColour"},
      {"qorb7", "3.1.79", "auxiliaryInputState", nullptr},
      {"qorb9", "1.1.206439", "zoning", "ledLevel"},
      {"visk8", "9.1.78", "trackingMode", nullptr},
      {"generic-uvc", "", "zoomValue", nullptr},
      {"VEXA_SystemHub", "0.4.11952212", "vexaGeometryInfo", "calibrationSwitch"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const auto make = [&](const char* build) { return MakeDefaultDocument({{"type", c.type}, {"buildType", build}}); };
    const json release = make("release").value().at("state");
    EXPECT_EQ(release.value("firmwareVersion", ""), c.releaseFirmware);
    EXPECT_TRUE(release.contains(c.operationalKey));
    // Build types are matched with their case, so the capital letter makes this an unknown build.
    EXPECT_FALSE(make("Release").has_value());

    // Fatal on a mismatch, because the lines below dereference the result.
    ASSERT_EQ(make("manufacturing").has_value(), c.manufacturingKey != nullptr);
    if (c.manufacturingKey != nullptr) {
      const json manufacturing = make("manufacturing")->at("state");
      EXPECT_TRUE(manufacturing.contains(c.manufacturingKey));
      // The two builds have separate sets of state keys: neither may show the other's telltale
      // key.
      EXPECT_FALSE(manufacturing.contains(c.operationalKey));
      EXPECT_FALSE(release.contains(c.manufacturingKey));
    }
  }
  // An unknown type is refused with an empty result, not with an exception.
  EXPECT_FALSE(MakeDefaultDocument({{"type", "toaster"}}).has_value());
}

TEST(DefaultDocument, AnEmptyDeviceIsADevelopmentQorb7) {
  const json defaults = DefaultsOf("{}");
  EXPECT_EQ(defaults["type"], "qorb7");
  // The release firmware of this product is 3.1.79; the development build has 100 added to the
  // first number.
  EXPECT_EQ(defaults["state"]["firmwareVersion"], "103.1.79");
  EXPECT_THAT(defaults["boxAddress"].get<std::string>(), StartsWith("AA"));
  // The main unit comes first and has no port; bars are numbered from 1.
  EXPECT_THAT(Components(defaults), ElementsAre("Trellin:null", "Bar:1"));
  EXPECT_EQ(DefaultsOf(R"({"state": {"firmwareVersion": "3.2.1"}})")["firmwareVersion"], "3.2.1");
  EXPECT_THAT(Components(DefaultsOf(R"({"type": "dual-qorb"})")), ElementsAre("Trellin:null", "Bar:1", "Bar:2"));
}

TEST(DefaultDocument, KeepsTheIdentityButNoSetting) {
  // The description mixes identity with a setting. The identity has to survive, while the given
  // volume of 99 gives way to the default of 13.
  const json defaults = DefaultsOf(R"({"type": "qorb9", "serialNumber": "S", "boxAddress": "B", "state": {
      "boxAddress": "SB", "barAddressSecondary": "second", "iotBlock": {"deviceId": "d"}, "speakerVolume": "99"}})");
  const json& state = defaults["state"];
  EXPECT_EQ(state["serialNumber"], "S");
  // Given as an object but kept as compact JSON text.
  EXPECT_EQ(state["iotBlock"], R"({"deviceId":"d"})");
  EXPECT_EQ(state["speakerVolume"], "13");
  // Both levels give a box address, and the component takes the one from the state. Index 2 is the
  // second bar, after the main unit and the first bar.
  EXPECT_EQ(defaults["hardwareComponents"][0]["macAddress"], "SB");
  EXPECT_EQ(defaults["hardwareComponents"][2]["macAddress"], "second");

  // Without a serial number the box address stands in for it. Here the top-level address wins over
  // the one in the state, and in the next line the state's is used because it is the only one.
  EXPECT_EQ(DefaultsOf(R"({"type": "visk8", "boxAddress": "B", "state": {"boxAddress": "SB"}})")["serialNumber"], "B");
  EXPECT_EQ(DefaultsOf(R"({"type": "qorb5", "state": {"boxAddress": "SB"}})")["serialNumber"], "SB");
  EXPECT_THAT(DefaultsOf(R"({"type": "generic-uvc"})")["serialNumber"].get<std::string>(), EndsWith("(Mock camera)"));
}

// These throw, unlike an unknown type or build, which gives an empty result. A null build type is
// an error too, although leaving the key out is allowed.
TEST(DefaultDocument, ValuesOfTheWrongKindThrow) {
  for (const char* device :
       {R"({"type": 5})", R"({"buildType": null})", R"({"serialNumber": 5})", R"({"state": {"firmwareVersion": 1}})",
        R"({"state": {"iotBlock": 5}})", R"({"VEXA_MicPod_count": "1"})"}) {
    EXPECT_THROW(DefaultsOf(device), json::type_error) << device;
  }
}

TEST(DefaultDocument, TheQorb7sIsAQorb9WithOneBarInASmallerRoom) {
  const json large = DefaultsOf(R"({"type": "qorb9"})");
  // The address of a second bar is given on purpose: it must not bring that bar into being.
  const json small = DefaultsOf(R"({"type": "qorb7s", "state": {"barAddressSecondary": "ignored"}})");
  EXPECT_THAT(Components(small), ElementsAre("Trellin:null", "Bar:1"));
  EXPECT_EQ(PresenceBits(large), 0x03);
  EXPECT_EQ(PresenceBits(small), 0x01);
  EXPECT_EQ(large["state"]["geometryInfo"]["y_limit_far"], 18000);
  EXPECT_EQ(small["state"]["geometryInfo"]["y_limit_far"], 7500);

  const json& state = small["state"];
  EXPECT_EQ(state["geometryInfo"]["orientation_to_bar0"], 2);
  // Lengths and counts stand in for defaults that are too long to spell out here.
  EXPECT_EQ(state["microphoneEq"]["segment7"].get<std::string>().size(), 126U);
  EXPECT_EQ(state["rpiDataStorage2"].get<std::string>().size(), 149U);
  EXPECT_EQ(state["zoning"].size(), 17U);
  EXPECT_EQ(state["zoning"]["zoneDefinitionIndex7"]["point7"], R"({"x": 0, "y": 0, "z": 0})"_json);
}

TEST(DefaultDocument, AHubGivesEachComponentAPortADocumentAndASlot) {
  const json hub = VexaDefaults(1, 2, 1);
  // Bars take ports from 1, while the first pod is at 5 even though only two bars are present.
  EXPECT_THAT(Components(hub),
              ElementsAre("VEXA_SystemHub:null", "VEXA_AudioBar:1", "VEXA_AudioBar:2", "VEXA_MicPod:5"));
  // 0x13 is bits 0, 1 and 4, each one below the port of its component: 1, 2 and 5.
  EXPECT_EQ(PresenceBits(hub), 0x13);
  EXPECT_EQ(hub["state"]["serialNumber"], "HUB1");
  EXPECT_EQ(hub["state"]["VEXAAudioBar2"], NoSerialNumber);

  const json& bar = hub["VEXAAudioBar1"];
  EXPECT_THAT(bar["serialNumber"].get<std::string>(), StartsWith("MK"));
  // The bar's made-up serial number has to be the same in its own document and in the hub's state.
  EXPECT_EQ(hub["state"]["VEXAAudioBar1"], bar["serialNumber"]);
  EXPECT_EQ(hub["hardwareComponents"][2]["state"]["macAddress"], bar["state"]["macAddress"]);
  EXPECT_EQ(bar["deviceId"], 2);
  // The firmware version given for the hub is handed on to its bars.
  EXPECT_EQ(bar["state"]["firmwareVersion"], "2.0.1");
  EXPECT_TRUE(bar["state"].contains("ledLevel"));
  // Bars are keyed from 1 but pods from 0. The LED level belongs to bars alone.
  EXPECT_FALSE(hub["VEXAMicPod0"]["state"].contains("ledLevel"));
}

TEST(DefaultDocument, ComponentCountsAreLimitedToWhatFits) {
  // A count of two billion must be cut down before anything is built. What remains is the hub and
  // six components, which fill bits 0 to 5, 0x3F.
  const json full = VexaDefaults(1, 2'000'000'000, 3);
  EXPECT_EQ(Components(full).size(), 7U);
  EXPECT_EQ(PresenceBits(full), 0x3F);
  // Negative counts act as zero.
  EXPECT_THAT(Components(VexaDefaults(1, -1, -1)), ElementsAre("VEXA_SystemHub:null"));
  EXPECT_THAT(Components(VexaDefaults(0, 0, 2)), ElementsAre("VEXA_MicPod:null"));

  // Without a hub a single component is built, and a bar is preferred to a pod. It has no port and
  // takes the given serial number itself.
  const json bar = VexaDefaults(0, 3, 2);
  EXPECT_THAT(Components(bar), ElementsAre("VEXA_AudioBar:null"));
  EXPECT_EQ(bar["model"], "VEXA_AudioBar");
  EXPECT_EQ(bar["serialNumber"], "HUB1");
}

TEST(DefaultDocument, WithoutCountsTheTypeTextGivesThem) {
  // The first number in the text counts bars and the second pods, so halvemere-2-12 has two bars
  // and twelve pods. In halvemere-x-1 the x is no number and leaves both at zero, including the
  // pods behind it.
  const struct {
    const char* given;
    const char* type;
    int hubs, bars, pods;
  } cases[] = {
      {"halvemere-2-12", "VEXA_SystemHub", 1, 2, 12},
      {"halvemere-2", "VEXA_SystemHub", 1, 2, 0},
      {"halvemere-x-1", "VEXA_SystemHub", 1, 0, 0},
      {"halvemereSP-MP", "VEXA_AudioBar", 0, 1, 0},
      {"VEXA_MP", "VEXA_MicPod", 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    // The pod count of 9 is given in each case and shows in no result: one count alone does not
    // keep the text from deciding.
    const json defaults = MakeDefaultDocument({{"type", c.given}, {"VEXA_MicPod_count", 9}}).value();
    EXPECT_EQ(defaults["type"], c.type);
    EXPECT_EQ(defaults["VEXA_SystemHub_count"], c.hubs);
    EXPECT_EQ(defaults["VEXA_AudioBar_count"], c.bars);
    EXPECT_EQ(defaults["VEXA_MicPod_count"], c.pods);
  }
}

TEST(DefaultDocument, AManufacturingHubHasNoIdentityYet) {
  const json hub = VexaDefaults(1, 0, 1, "manufacturing");
  // The serial number HUB1 was given, but a manufacturing build drops it for the zeros.
  EXPECT_EQ(hub["serialNumber"], NoSerialNumber);
  EXPECT_EQ(hub["VEXAMicPod0"]["state"]["macAddress"], "000000000000");
  EXPECT_EQ(hub["state"]["activeBootImage"], "F5");
  // The single pod is still marked present: byte 10 is 0x10, bit 4.
  EXPECT_EQ(hub["state"]["deviceStatus"],
            "0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x10,0x00,0x00,0x00,0x00,0x00");
}

TEST(DefaultDocument, ListedComponentsCountWhereTheCountsAreZero) {
  // The last entry has no port. The others have nothing but a port, which is enough to mark them
  // present.
  json hub = R"({"hardwareComponents": [{"portNumber": 2}, {"portNumber": 3}, {"portNumber": 6},
      {"model": "VEXA_Subwoofer", "serialNumber": "SUB", "state": {"macAddress": "M"}}]})"_json;
  // Fills the document in place and returns whether it could.
  ASSERT_TRUE(BuildDefaultMockDevice("VEXA_SystemHub", hub, "release", ""));
  // 0x53 is 0x13 plus 0x40: bits 0, 1 and 4 for the three entries with ports, and bit 6 for the
  // subwoofer, which is given port 7.
  EXPECT_EQ(PresenceBits(hub), 0x53);
  EXPECT_EQ(hub["state"]["Subwoofer"], "SUB");
  EXPECT_EQ(hub["Subwoofer"]["state"]["macAddress"], "M");
  EXPECT_EQ(Components(hub).back(), "VEXA_Subwoofer:7");

  json onItsPort = R"({"hardwareComponents": [{"portNumber": 7}]})"_json;
  ASSERT_TRUE(BuildDefaultMockDevice("VEXA_SystemHub", onItsPort, "release", ""));
  // The entry already on port 7 is kept as it is, without a model, and the hub is added behind it.
  EXPECT_THAT(Components(onItsPort), ElementsAre(":7", "VEXA_SystemHub:null"));
}

TEST(DefaultDocument, TheMixerTextsKeepTheHubsOrderAndSpacing) {
  const json hub = VexaDefaults(1, 0, 0);
  // Compared as text, because parsing would hide what counts here: the order of the keys and the
  // space after the colon in "eq_low": "0".
  const auto database = hub["state"]["mixerDb"].get<std::string>();
  EXPECT_THAT(database, StartsWith(R"({"vexa_mic":{"eq_low": "0","eq_mid": "0",)"));
  EXPECT_THAT(database, EndsWith(R"("eq_high": "0"}})"));
  EXPECT_THAT(hub["state"]["mixer-engine"].get<std::string>(),
              StartsWith(R"({"microphoneConfiguration":{"eq":{"low":0,"mid":0,"high":0},)"));
}

TEST(MockIdentity, CarriesTheTimeOfItsMaking) {
  const std::chrono::system_clock::time_point time{std::chrono::seconds(1'700'000'255)};
  const auto consistsOf = [](const std::string& text, const char* characters) {
    return text.find_first_not_of(characters) == std::string::npos;
  };
  // Part of each result is random, so one sample would prove little.
  for (int i = 0; i < 100; ++i) {
    const std::string serial = GenerateMockSerialNumber(time);
    // Characters 2 to 5 are copied from the result itself, which leaves only the fixed parts to
    // compare; the next check holds those four to three digits and a capital letter. The final
    // 000255 matches the last six digits of the seconds passed in.
    EXPECT_EQ(serial, "MK" + serial.substr(2, 4) + "00F000255");
    EXPECT_TRUE(consistsOf(serial.substr(2, 3), "0123456789") && serial[5] >= 'A' && serial[5] <= 'Z') << serial;

    const std::string address = GenerateMockBoxAddress(time);
    EXPECT_EQ(address, "AA" + address.substr(2, 4) + "B05519");
    EXPECT_TRUE(consistsOf(address, "0123456789ABCDEF")) << address;
  }
}

TEST(MockDeviceStatus, AnUnreadablePieceKeepsItsPlace) {
  const auto read = [](const char* text) { return ReadMockDeviceStatus({{"state", {{"deviceStatus", text}}}}); };
  // Numbers follow C notation: 010 is octal and gives 8. 0x1ff is 511, too large for a byte, and
  // is held at 255.
  EXPECT_EQ(read("0x01, 0x1ff, 010, 7"), (DeviceStatusBytes{1, 255, 8, 7}));
  // The missing and the unreadable piece each become 0, so 1 and 3 stay at the second and fourth
  // place.
  EXPECT_EQ(read(",1,x,3"), (DeviceStatusBytes{0, 1, 0, 3}));
  // Spaces separate values as commas do. A seventeenth value is dropped, so the last one kept is
  // 15.
  EXPECT_EQ(read("0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16").back(), 15);
}

}  // namespace
}  // namespace zelmar::protocol::channel
