#include "MockFixture.h"
#include "Protocol/Packet/MixerMessages.h"
#include "Utilities/ByteReader.h"
#include "Utilities/Format.h"
#include "support/Services/OutputCapture.h"

namespace zelmar::protocol::channel {
namespace {

using test::Hex;
using utilities::ByteReader;

constexpr char Hub[] = "VEXA_SystemHub";

std::string Zeros(std::size_t bytes) { return std::string(2 * bytes, '0'); }

// Zones, geometry, voice lift and the mixer.
class MockRoomTest : public MockFixture {
 protected:
  void Configure() { ASSERT_EQ(Set("zoning_control_mode", "02", {{0, "Disable"}, {2, "Config"}}), "Success"); }

  std::string Mixer(const std::string& request) {
    return Set("mixer_cfg", utilities::ToHex(MixerCfgJsonToProtobuf(request).value()));
  }

  json MixerDatabase() const { return json::parse(State("mixerDb").get<std::string>()); }
};

TEST_F(MockRoomTest, ZonesAreWrittenOnlyInConfigModeWhichEachWriteEnds) {
  Plug("qorb9");
  const std::string zone = "fffe 0002 0003" + Zeros(40) + "0018 010208";
  for (const auto& [name, payload] : {std::pair<std::string, std::string>{"zone_definition_index3", zone},
                                      {"zone_enable_flags", "0100000000000080"}}) {
    EXPECT_EQ(Set(name, payload), "ErrorOutOfRange");
    Configure();
    EXPECT_EQ(Set(name, payload), "Success");
    EXPECT_EQ(Get(name), Hex(payload));
    EXPECT_EQ(State("zoning/zoningControlMode"), "Disable");
  }
  EXPECT_EQ(State("zoning/zoneDefinitionIndex3/point0/x"), -2);

  EXPECT_EQ(Set("zone_enable", "03 01"), "ErrorUnrecognizedGetSetIdentifier");
  for (const auto& [payload, flags] : {std::pair{"03 01", "0x8000000000000009"}, {"3f 00", "0x0000000000000009"}}) {
    Configure();
    EXPECT_EQ(Set("zone_enable", payload), "Success");
    EXPECT_EQ(State("zoning/zoneEnableFlags"), flags);
  }

  EXPECT_EQ(Set("zone_exclusion_min_gain", "f4"), "Success");
  EXPECT_EQ(Get("zone_exclusion_min_gain"), Hex("f4"));
  EXPECT_EQ(Get("zoning_master_switch", "", {{5, "Off"}}), Hex("05"));
}

TEST_F(MockRoomTest, RoomDimensionsGoWhereTheirNonZeroPartsSay) {
  const std::string limits = "fffffff6 00000002 00000003 00000004 00000005 00000006";
  const std::string position = "00000064 000000c8 0000012c 03";
  Plug("qorb9");

  // The factory geometry: the second bar at 3000, 10660, 2080, facing north.
  const auto secondBar = [&] { return utilities::ToBytes(ByteReader(Get("geometry_info").value()).Skip(36).Rest()); };
  EXPECT_EQ(secondBar(), Hex("00000bb8 000029a4 00000820 02"));

  Set("room_dimensions_internal", limits + position);
  EXPECT_EQ(State("roomDimensionsInternal/x_limit_left"), -10);
  EXPECT_EQ(State("roomDimensionsInternal/bar1_z"), 300);
  EXPECT_EQ(Get("room_dimensions_internal"), Bytes(37));

  Set("room_dimensions_internal", limits + Zeros(13));
  Set("room_dimensions_internal", Zeros(24) + position);
  EXPECT_EQ(Get("room_dimensions_internal"), Hex(limits + position));
  EXPECT_EQ(secondBar(), Hex(position));

  Set("room_dimensions_internal", Zeros(37));
  EXPECT_EQ(Get("room_dimensions_internal"), Bytes(37));

  for (const auto& [stored, byte] : {std::pair{R"("WEST")", "03"}, {"2", "02"}, {"true", "00"}, {R"("UP")", "00"}}) {
    Plug("qorb9", std::string(R"({"calibratedSecondBarInfo": {"x": 1, "orientation_to_bar0": )") + stored + "}}");
    EXPECT_EQ(Get("calibrated_second_bar_info"), Hex("00000001" + Zeros(8) + byte));
  }
}

TEST_F(MockRoomTest, TheHubReportsItsComponentsInLittleEndian) {
  Plug(Hub);
  for (const char* name : {"bar_1_info_calibrated", "pod_1_info", "vexa_room_dimensions"}) {
    Support(name);
  }
  const std::string one = "000000000000f03f";
  const std::string secondBar =
      "6f" + Zeros(7) + "6f" + Zeros(7) + "2008" + Zeros(6) + "02" + Zeros(7) + one + one + one + one + one + one;
  EXPECT_EQ(Get("bar_1_info_calibrated", "01"), Hex("01" + secondBar));

  const Bytes geometry = Get("vexa_geometry_info").value();
  ASSERT_EQ(geometry.size(), 534U);
  EXPECT_EQ(utilities::ToBytes(ByteReader(geometry).Skip(81).Take(81)), Hex(secondBar + "01"));
  EXPECT_EQ(ByteReader(geometry).Skip(486).I64Le(), -3750);
  EXPECT_EQ(Get("vexa_room_dimensions"), utilities::ToBytes(ByteReader(geometry).Skip(486).Rest()));

  EXPECT_EQ(Set("pod_1_info", "ffffffff 00000002 00000003 01 07 00000008 09 0a 00000001 00000000"), "Success");
  EXPECT_EQ(State("secondPodInfo/ceiling_mount_gross"), 10);
  EXPECT_EQ(Get("pod_1_info", "05"),
            Hex("01 ffffffffffffffff 02" + Zeros(7) + "03" + Zeros(7) + "01" + Zeros(7) + one + one + one + Zeros(24)));
}

TEST_F(MockRoomTest, StoredLocationsHaveTheProductsByteOrder) {
  const char* state = R"({"locationInformation": {"x": 1, "y": 2, "z": 3, "power": 4},
      "locationInfoext": {"bp_level_smooth": 5, "bp_level_raw": 6, "flags": 7},
      "locationInfoTdoa": {"tdoa_x": 8, "tdoa_z": 9}, "locationInformationTdoa": {"tdoa_y_b1": 10}})";
  const std::string extended = "00000001 00000002 00000003 00000005 00000006 0007";
  Plug("qorb9", state);
  EXPECT_EQ(Get("location_information"), Hex("01000000 02000000 03000000 04000000"));
  EXPECT_EQ(Get("location_infoext"), Hex(extended));
  EXPECT_EQ(Get("location_info_tdoa"), Hex(extended + "00000008 00000000 0009" + Zeros(12) + "0000000a 0000"));
  Plug(Hub, state);
  EXPECT_EQ(Get("location_infoext"), Hex("01000000 02000000 03000000 05000000 06000000 0700"));
}

TEST_F(MockRoomTest, EachVoiceLiftSpotKeepsItsOwnValues) {
  const ValueTexts rooms{{0, "RoomA"}, {1, "RoomB"}};
  const char* position = "20000000 ffffffff 02000000 03000000";
  Plug(Hub);
  EXPECT_EQ(Set("vl_spot_selected", "02000000 01", rooms), "Success");
  EXPECT_EQ(Set("vl_spot_gain", "00000008 00000040"), "Success");
  EXPECT_EQ(Set("vl_spot_talker_pos", position), "Success");
  EXPECT_EQ(Get("vl_spot_selected", "02000000", rooms), Hex("02000000 01"));
  EXPECT_EQ(Get("vl_spot_gain"), Hex("00000008 00000040"));
  EXPECT_EQ(Get("vl_spot_talker_pos"), Hex(position));

  Set("vl_spot_selected", "02000000 00", rooms);
  EXPECT_EQ(Get("vl_spot_gain"), Hex("00000008 0000803f"));
  EXPECT_EQ(Set("vl_spot_selected", "02000000 02", rooms), "ErrorOutOfRange");
}

TEST_F(MockRoomTest, ParameterBlocksCheckTheirIdsAndArguments) {
  const std::string placed = "08000000 07 03 ffffffff 02000000 03000000";
  Plug(Hub);
  EXPECT_EQ(Get("vl_core_algo", "00001000"), Hex("00001000 00"));

  const struct {
    std::string name, payload, status;
  } steps[] = {
      {"bubble_param", placed, "Refused"},  // No component is selected yet.
      {"bubble_param", "040000", "Refused"},      {"bubble_param", "04000000", "Refused"},
      {"bubble_param", "03000000 01", "Refused"}, {"bubble_param", "01000000 02", "Success"},
      {"bubble_param", "04000000 01", "Success"}, {"bubble_param", "08000000 07", "Refused"},
      {"bubble_param", placed, "Success"},        {"vl_core_algo", "00001000", "Refused"},
      {"vl_core_algo", "00001000 02", "Refused"}, {"vl_core_algo", "01000000 01", "ErrorOutOfRange"},
      {"vl_core_algo", "00001000 01", "Success"},
  };
  for (const auto& [name, payload, status] : steps) {
    EXPECT_EQ(Set(name, payload), status) << name << ' ' << payload;
  }
  EXPECT_EQ(Get("vl_core_algo", "00001000"), Hex("00001000 01"));
  EXPECT_EQ(Get("bubble_param", "08000000"), Hex(placed));
  EXPECT_EQ(Document()["VEXAAudioBar1"]["model"], "VEXA_AudioBar");

  Set("bubble_param", "04000000 04");
  EXPECT_EQ(Get("bubble_param", "08000000"), Hex("08000000" + Zeros(14)));
}

TEST_F(MockRoomTest, TheMixerChangesWhatTheMaskNamesAndPrintsItsAnswers) {
  const test::OutputCapture output;
  const auto set = [&](const std::string& mask) {
    return Mixer(R"({"op": "SET", "update_mask": ")" + mask + R"(", "qry_AudioProfile": {"endpoint_name": "aux_in_1",
        "audience_mute": 1, "aux_out_1_gain": -3.5, "aux_out_2_mute": 1, "gain": 9}})");
  };
  Plug(Hub);
  EXPECT_EQ(set("audienceMute,auxOut1Gain,aux_out_2_mute"), "Success");
  const json profile = MixerDatabase()["aux_in_1"];
  EXPECT_EQ(profile["audience_mute"], "1");
  EXPECT_EQ(profile["aux_out_1_gain"], "-3");
  EXPECT_EQ(profile["aux_out_2_mute"], "1");
  EXPECT_EQ(profile["gain"], "0");

  // A floating number beyond 32 bits counts as the integer that it truncates to, as one written plainly would.
  EXPECT_EQ(Mixer(R"({"op": "SET", "update_mask": "gain", "qry_AudioProfile": {"endpoint_name": "aux_in_2",
      "gain": 3e9}})"),
            "Success");
  EXPECT_EQ(MixerDatabase()["aux_in_2"]["gain"], "-1294967296");
  const json database = MixerDatabase();

  EXPECT_EQ(set("gain,noSuchField"), "Refused");
  EXPECT_TRUE(output.Contains("Updated param: no_such_field not found in request JSON\n"));
  EXPECT_EQ(Mixer(R"({"allData": true})"), "Refused");
  EXPECT_EQ(Set("mixer_cfg", "ff"), "Refused");
  EXPECT_TRUE(output.Contains("Failed to translate request for mixer cfg\n"));
  EXPECT_EQ(MixerDatabase(), database);

  EXPECT_EQ(Mixer(R"({"op": "GET", "qry_AudioProfile": {"endpoint_name": "rpi_speaker"}})"), "Success");
  EXPECT_TRUE(output.Contains(R"(MixerCfgResponse: {
  "error_Message": "",
  "profile": {
    "automixer": "4",
    "endpoint_name": "rpi_speaker"
  },
  "success": true
})"));
}

}  // namespace
}  // namespace zelmar::protocol::channel
