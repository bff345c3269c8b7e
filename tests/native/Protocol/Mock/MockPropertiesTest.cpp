#include "MockFixture.h"
#include "Protocol/Packet/UniConnectPacket.h"
#include "support/Services/OutputCapture.h"

namespace zelmar::protocol::channel {
namespace {

using test::Hex;

using MockPropertiesTest = MockFixture;

constexpr char Hub[] = "VEXA_SystemHub";

TEST_F(MockPropertiesTest, StoredValuesAreEncodedAsTheDeviceWouldSendThem) {
  const struct {
    const char *type, *state, *name, *reply;
    const char* request = "";
  } cases[] = {
      {"qorb5", R"({"microphoneGain": "7"})", "microphone_gain", "07"},
      {"qorb5", R"({"microphoneGain": -7})", "microphone_gain", "f9"},
      {"qorb5", R"({"microphoneGain": "undefined"})", "microphone_gain", ""},
      {"qorb5", R"({"speakerMute": "true"})", "speaker_mute", "01"},
      {"qorb5", R"({"xLimitLeft": "-2250"})", "x_limit_left", "f736"},
      {"qorb5", R"({"upTime": 123456})", "up_time", "0001e240"},
      {"qorb5", R"({"firmwareVersion": "1.4.67187"})", "firmware_version", "0104 00010673"},
      {"qorb7", R"({"firmwareVersion": "1.4.67187"})", "firmware_version", "0104 0073"},
      {"visk8", R"({"firmwareVersion": "1.4.67187"})", "firmware_version", ""},
      {"visk8", R"({"panValue": -2})", "pan_value", "feffffffffffffff"},
      {"visk8", "{}", "camera_serial_number", "534e31"},
      {"qorb5", R"({"time": "09:41 PM"})", "time", "01 15 29"},
      {"qorb5", R"({"time": "12:30:15 PM"})", "time", "01 0c 1e 0f"},
      {"qorb5", R"({"time": "12:00:00 AM"})", "time", "01 00 00 00"},
      {"qorb5", R"({"time": "14:05:30"})", "time", "02 0e 05 1e"},
      {"qorb9", R"({"macAddress": "aa:bb:cc:dd:ee:10"})", "mac_address", "aabbccddee10"},
      {"qorb9", R"({"boxAddress": "AABBCCDDEE10"})", "box_address", "aabbccddee10"},
      {"qorb9", R"({"boxAddress": "0"})", "box_address", "000000000000"},
      {"qorb9", R"({"barAddressPrimary": ""})", "bar_address_primary", "000000000000"},
      {"qorb9", R"({"deviceStatus": "0x10;010|10,,oops,1"})", "device_status", "10 08 0a"},
      {"qorb9", R"({"ledLevel": {"D23": "0x05, 1, 2, 3, 4"}})", "led_level", "0501020304", "05"},
      {"qorb9", R"({"ledLevel": {"D30": "0x00, 1"}})", "led_level", "", "08"},
      {"qorb9", R"({"microphoneEq": {"segment3": "0x0400, 1"}})", "microphone_eq_segment3", "0400 0001"},
      {"qorb9", R"({"fanSpeedRpm": 0, "fanSpeedPercentage": "50"})", "fan_speed_rpm", "00003a98"},
      {"qorb9", "{}", "voice_amplification_aux_in", "00"},
      {"qorb9", R"({"voiceAmplification": "On", "voiceAmplificationAuxIn": 2})", "voice_amplification_aux_in", "02"},
      {"qorb9", R"({"usbSpeedMode": 1, "usbSpeed": 2})", "usb_speed", "02"},
      {"qorb7", R"({"usbSpeed": 2})", "usb_speed_mode", "01"},
      {Hub, R"({"speakerVolume": 300})", "speaker_volume", "04 2c01", "04"},
      {Hub, R"({"microphoneMute": "true"})", "microphone_mute", "04 01", "04"},
      {Hub, "{}", "flash_health", "010101"},
      {Hub, R"({"apiCompatVer": {"Ver": 2, "CompatVer": 259}})", "api_compat_ver", "0200 0301"},
      {Hub, R"({"apiCompatVer": "2"})", "api_compat_ver", ""},
  };
  for (const auto& [type, state, name, reply, request] : cases) {
    Plug(type, state);
    EXPECT_EQ(Get(name, request, {{0, "not_muted"}, {1, "muted"}}), Hex(reply)) << name << state;
  }
}

TEST_F(MockPropertiesTest, SetsAreStoredInTheDocumentsOwnFormAndConfirmed) {
  const struct {
    const char *type, *name, *payload, *place;
    json stored;
    const char* buildType = "release";
  } cases[] = {
      {"qorb5", "microphone_gain", "07", "microphoneGain", "7"},
      {"qorb5", "sleep_mode", "01", "sleepMode", "One"},
      {"qorb5", "usb_speed_mode", "01", "usbSpeed", 2},
      {"qorb5", "x_limit_left", "f736", "xLimitLeft", 0xf736},
      {"qorb5", "time", "01 0d 05 09", "time", "01:05:09 PM"},
      {"qorb5", "time", "01 00 00 4b", "time", "12:00:15 AM"},
      {"qorb5", "time", "02 0d 05 09", "time", "13:05:09"},
      {"qorb5", "speaker_volume_up", "01", "speakerVolume", 11},
      {"qorb5", "speaker_volume_down", "01", "speakerVolume", 9},
      {"qorb5", "speaker_volume_down", "01", "speakerMute", 0},
      {"qorb5", "new_serial_number", "4142434445464748", "serialNumber", "ABCDEFGH"},
      {"qorb5", "new_serial_number", "41", "hardwareComponents/0/serialNumber", "A"},
      {"qorb9", "microphone_threshold", "00000100", "microphoneThreshold", "256"},
      {"qorb9", "microphone_eq_segment3", "0400 abcd 7f", "microphoneEq/segment3", "0x0400,0xabcd"},
      {"qorb9", "new_box_address", "0a1bff000102", "boxAddress", "0a:1b:ff:00:01:02"},
      {"qorb9", "rpi_data_storage_2", "0a1b09", "rpiDataStorage2", "0x0a,0x1b,0x09"},
      {"qorb9", "led_level", "05ff001064", "ledLevel/D23", "0x05, 255, 0, 16, 100", "manufacturing"},
      {"visk8", "zoom_value", "0010000000000000", "zoomValue", 4096},
      {"visk8", "anti_flicker", "0100000000000000", "antiFlicker", "One"},
      {"visk8", "tracking_area", "0001000000000000", "trackingArea", "One"},
      {"visk8", "tracking_mode", "0000010000000000", "trackingMode", "One"},
      {Hub, "speaker_volume", "04 e2ff", "speakerVolume", -30},
      {Hub, "speaker_volume_down", "02", "speakerVolume", -1},
      {Hub, "speaker_volume_up", "01", "speakerVolume", "0"},
      {Hub, "microphone_mute", "04", "microphoneMute", 1},
      {Hub, "vl_mute", "00000004 01", "vlMute", "One"},
  };
  for (const auto& [type, name, payload, place, stored, buildType] : cases) {
    Plug(type, "{}", buildType);
    EXPECT_EQ(Set(name, payload, {{1, "One"}}), "Success") << name;
    EXPECT_EQ(State(place), stored) << name;
  }
}

TEST_F(MockPropertiesTest, VolumeStepsStopAtTheEndsAndTheHubsMuteToggles) {
  Plug("qorb5", R"({"speakerVolume": "100"})");
  Set("speaker_volume_up", "01");
  EXPECT_EQ(Get("speaker_volume"), Hex("64"));
  Plug("qorb5", R"({"speakerVolume": "0"})");
  Set("speaker_volume_down", "01");
  EXPECT_EQ(Get("speaker_volume"), Hex("00"));

  Plug(Hub);
  for (const char* reply : {"04 01", "04 00"}) {
    Set("microphone_mute", "04");
    EXPECT_EQ(Get("microphone_mute", "04"), Hex(reply));
  }
}

TEST_F(MockPropertiesTest, AGetFetchesTheDefaultAndAResetFetchesThemAll) {
  Plug("qorb5");
  EXPECT_EQ(Get("speaker_bass_level"), Hex("19"));
  EXPECT_EQ(Document()["state"], json({{"speakerBassLevel", "25"}}));

  Set("speaker_bass_level", "01");
  EXPECT_EQ(Set("reset_configuration", "01"), "Success");
  EXPECT_EQ(State("speakerBassLevel"), "25");
  EXPECT_EQ(State("speakerTrebleLevel"), "90");
}

TEST_F(MockPropertiesTest, AGeneratedHubKnowsItsComponents) {
  Plug(Hub);
  for (const auto& [name, key] : {std::pair{"VEXA_AudioBar_1", "VEXAAudioBar1"}, {"VEXA_MicPod_0", "VEXAMicPod0"}}) {
    const Bytes serial = Get(name).value();
    EXPECT_EQ(serial.size(), 15U);
    EXPECT_EQ(Document()[key]["serialNumber"], std::string(utilities::AsText(serial)));
  }
  EXPECT_EQ(Get("VEXA_AudioBar_2"), Bytes{});
}

TEST_F(MockPropertiesTest, OnlyActionsAndStoredValuesAreConfirmed) {
  Plug(Hub);
  Support("mic_enable", /*readable=*/false);
  Support("backlight_level");
  for (const char* action : {"mic_enable", "power_reset", "aec_bar", "afc_bar", "vl_cfg_save", "vl_bubble_save"}) {
    EXPECT_EQ(Set(action, "10000000 02"), "Success") << action;
  }
  EXPECT_EQ(Set("backlight_level", "01"), "ErrorUnrecognizedGetSetIdentifier");
  EXPECT_EQ(Set("microphone_gain", "010203"), "ErrorOutOfRange");
  EXPECT_EQ(Set("no_such_thing", "01"), "Refused");
}

TEST_F(MockPropertiesTest, GeneratorsAreFetchedForSupportedPropertiesAndASelfTestPlaysItsResults) {
  Plug("qorb9", "{}", "manufacturing");
  EXPECT_EQ(Get("core_temperature"), std::nullopt);
  for (const char* name : {"core_temperature", "test_eeprom", "test_emmc"}) {
    Support(name);
  }
  const Bytes temperature = Get("core_temperature").value();
  EXPECT_TRUE(temperature >= Hex("00000040") && temperature <= Hex("00000048"));
  EXPECT_TRUE(Document()["dynamicProperties"].contains("/coreTemperature"));

  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(Set("test_eeprom", "01"), "Success");
    EXPECT_EQ(Set("test_emmc", "0001"), "Success");
    EXPECT_EQ(State("testEeprom"), 0);
    EXPECT_EQ(Get("test_emmc"), Hex("0001"));
    for (const char* result : {"01", "80", "06", "00"}) {
      EXPECT_EQ(Get("test_eeprom"), Hex(result));
    }
  }
}

TEST_F(MockPropertiesTest, TheAnswerToASetStartingASelfTestUsesUpNoResult) {
  Plug("qorb9", "{}", "manufacturing");
  json document = Document();
  document["dynamicProperties"] = {{"/testEeprom", {"byteSequence", 2, 1, 128}},
                                   {"/testEmmc", {"wordSequence", 2, 32768, 4096}},
                                   {"/testEmmcChip1", {"dwordSequence", 2, 16909060, 5}}};
  document["state"] = {{"testEeprom", -1}, {"testEmmc", 1}, {"testEmmcChip1", -1}};
  Edit(document.dump());
  const auto ucp = NewFacade("uniconnect");
  const struct {
    const char *name, *payload, *results;
  } cases[] = {
      {"test_eeprom", "01", "01 80 00"},
      {"test_emmc", "0001", "8000 1000 0000"},
      {"test_emmc_chip1", "00000001", "01020304 00000005 00000000"},
  };
  for (const auto& [name, payload, results] : cases) {
    SCOPED_TRACE(name);
    // Over the configuration protocol the device repeats the set; over UCP it answers with the first result.
    EXPECT_EQ(Set(name, payload), "Success");
    const auto request = std::make_shared<uni_connect::Packet>(uni_connect::Header{.sequence = 5},
                                                               Message{7, 14, GetSet::Set, Hex(payload), name});
    ASSERT_TRUE(ucp->Write(request));
    const std::string first(results, std::string_view(results).find(' '));
    for (int read = 0; read < 2; ++read) {
      EXPECT_EQ(ucp->Read()->payload, Hex(first));
    }
    Bytes played;
    for (int get = 0; get < 3; ++get) {
      const Bytes result = Get(name).value();
      played.insert(played.end(), result.begin(), result.end());
    }
    EXPECT_EQ(played, Hex(results));
  }
}

TEST_F(MockPropertiesTest, TheClockRunsOnFromTheTimeThatWasSetInAnySeason) {
  Plug(Hub);
  for (const std::string date : {"e807 01 0f", "e807 07 0f"}) {
    ASSERT_EQ(Set("real_time_clock", date + "09 00 00"), "Success");
    Bytes reply = Get("real_time_clock").value();
    ASSERT_EQ(reply.size(), 7U);
    reply.resize(5);
    EXPECT_EQ(reply, Hex(date + "09"));
  }
}

TEST_F(MockPropertiesTest, AShortPayloadIsRefusedAndSavesNothing) {
  const test::OutputCapture output;
  for (const auto& [type, name] : {std::pair{"qorb5", "time"},
                                   {"qorb9", "room_dimensions_internal"},
                                   {"qorb9", "microphone_eq"},
                                   {Hub, "bar_1_info"},
                                   {Hub, "vl_spot_talker_pos"}}) {
    Plug(type);
    const std::string before = Content();
    EXPECT_EQ(Set(name, "010203"), "Refused") << name;
    EXPECT_EQ(Content(), before) << name;
    EXPECT_TRUE(output.Contains(name));
  }
}

}  // namespace
}  // namespace zelmar::protocol::channel
