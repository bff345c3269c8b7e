#include "Device/Camera/Properties.h"

#include <gmock/gmock.h>

#include <set>

#include "Device/BuiltInCommands.h"
#include "Device/Configuration/Agent.h"
#include "Protocol/Channel/Uvc.h"
#include "Utilities/BoundedTypes/value.h"
#include "support/Channels/ScriptedChannel.h"
#include "support/Hex.h"
#include "support/Peers/FakeCamera.h"

namespace zelmar::device::camera {
namespace {

using command::ResponsePtr;
using command::ResponseValueType;
using firmware::BuildType;
using firmware::Firmware;
using test::FakeCamera;
using test::Hex;
using testing::IsEmpty;

const Firmware Visk8{.productType = ProductType::Visk8, .version = {10, 0, 0}};

const std::string NotSupported = "418 UnsupportedCommandException: property not supported.";
const std::string WrongBuild =
    "418 UnsupportedCommandException: this firmware build does not support the function you are attempting to call.";
const std::string ReadOnly = "418 UnsupportedCommandException: this command is read-only.";

std::string OutOfRange(const std::string& comparison) { return "417 BoundedValueException: !(" + comparison + ")"; }

std::string Describe(const command::Response& response) {
  if (!response.Ok()) {
    return std::to_string(response.code) + (response.message.empty() ? "" : " " + response.message);
  }
  switch (response.valueType) {
    case ResponseValueType::Integer:
      return std::to_string(response.integer) + (response.text.empty() ? "" : " " + response.text);
    case ResponseValueType::Integer64:
      return std::to_string(response.integer64) + "L";
    default:
      return "'" + response.text + "'";
  }
}

// A configuration agent with a USB camera behind it.
struct Rig {
  explicit Rig(const Firmware& device = Visk8) : agent(BuiltInCommands(), std::make_shared<Firmware>(device)) {
    const auto uvc = std::make_shared<protocol::channel::Uvc>(std::make_shared<network::transport::UvcChannel>(
        camera->UsbDevice().video->device, network::physical::UsbProductId{}));
    uvc->SetName("config");
    agent.AddChannel("uvc", uvc);
  }

  std::string Get(const std::string& name) { return Describe(*agent.Invoke(name)); }

  std::string Set(const std::string& name, int value) {
    const ResponsePtr response = agent.InvokeWithValues(name, {value, 99});
    return response->Ok() ? "ok" : Describe(*response);
  }

  std::string Traffic() const {
    std::string text;
    for (const std::string& request : camera->TakeRequests()) {
      text += (text.empty() ? "" : ", ") + request;
    }
    return text;
  }

  std::shared_ptr<FakeCamera> camera = std::make_shared<FakeCamera>();
  configuration::Agent agent;
};

// A set, then a get, each with the requests that reach the camera.
struct RoundTrip {
  std::string name;
  int value = 0;
  std::string setOutcome;
  std::string setTraffic;
  std::string getOutcome;
  std::string getTraffic;
  bool generic = false;  // Cameras of other vendors have it too.
};

// The range is asked for to see that the control exists, for its bounds, and once more before a get.
RoundTrip Standard(const char* name, const std::string& control, int value, const char* outcome) {
  const std::string range = control + " range, ";
  return {name,    value,
          "ok",    range + range + control + "?, " + control + "=" + std::to_string(value) + "/2",
          outcome, range + range + range + control + "?",
          true};
}

RoundTrip AutoMode(const char* name, const std::string& control) {
  const std::string range = control + " range, ";
  return {name, 1, "ok", range + control + "?, " + control + "=7/1", "1 On", range + range + control + "?", true};
}

RoundTrip UnitByte(const char* name, const std::string& control, int value, const char* sent, const char* outcome) {
  return {name, value, "ok", control + "=" + sent, outcome, control + "?1"};
}

std::vector<RoundTrip> RoundTrips() {
  return {
      Standard("anti_flicker", "vp13", 1, "1 FiftyHz"),
      Standard("backlight_compensation", "vp8", 256, "256"),
      Standard("camera_brightness", "vp0", -64, "-64"),
      Standard("contrast_level", "vp1", 14, "14"),
      Standard("exposure_compensation_value", "cc4", -6, "-6L"),
      Standard("focus_depth", "cc6", 1023, "1023"),
      Standard("gain", "vp9", 200, "200"),
      Standard("gamma", "vp5", 300, "300"),
      Standard("hue", "vp2", -2000, "-2000"),
      Standard("pan_value", "cc0", -20000, "-20000L"),
      Standard("roll_value", "cc2", 90, "90L"),
      Standard("saturation", "vp3", 65, "65"),
      Standard("sharpness_level", "vp4", 0, "0"),
      Standard("tilt_value", "cc1", 3600, "3600L"),
      Standard("white_balance_value", "vp7", 6500, "6500"),
      Standard("zoom_value", "cc3", 20000, "20000L"),
      AutoMode("exposure_compensation_auto", "cc4"),
      AutoMode("focus_auto", "cc6"),
      AutoMode("white_balance_auto", "vp7"),
      UnitByte("auto_frame_control", "20.2", 0, "00", "0 On"),
      UnitByte("auto_tracking", "16.17", 1, "01", "1 On"),
      UnitByte("blue_gain", "16.14", -10, "f6", "-10"),
      UnitByte("dcr_strength", "16.12", 8, "08", "8"),
      UnitByte("flip_horizontal_value", "16.25", 1, "01", "1 Flipped"),
      UnitByte("flip_vertical_value", "16.24", 0, "00", "0 Normal"),
      UnitByte("focus_area", "16.4", 3, "03", "3 MiddleArea"),
      UnitByte("red_gain", "16.15", -1, "ff", "-1"),
      UnitByte("style", "16.13", 5, "05", "5 Face"),
      UnitByte("webrtc", "16.27", 1, "01", "1 On"),
      UnitByte("zoom_limit", "16.5", 4, "04", "4 EightX"),
      {"tracking_retain_seconds", 5, "ok", "25.5?8, 25.5=0501020000000000", "5", "25.5?8"},
      {"tracking_area", 2, "ok", "25.5?8, 25.5=0302020000000000", "2 TopHalf", "25.5?8"},
      {"tracking_mode", 1, "ok", "25.5?8, 25.5=0301010000000000", "1 Mode2", "25.5?8"},
      {"auto_frame_behaviour", 1, ReadOnly, "", "0 Disabled", "20.1?1"},
      {"camera_in_use", 1, ReadOnly, "", "1 in_use", "25.13?16"},
      {"get_current_preset", 0, ReadOnly, "", "9", "25.13?16"},
      {"number_of_presets", 0, ReadOnly, "", "246", "20.3?1"},
      {"camera_serial_number", 0, ReadOnly, "", "'CAM123'",
       "23.5=0000000000, 23.4?1, 23.5?5, 23.5=2700000000, 23.4?1, 23.5?5, 23.6?512, 23.6?512", true},
      {"go_to_preset", 0, "ok", "20.5=ff", NotSupported, ""},
      {"write_preset", 127, "ok", "20.4=7e", NotSupported, ""},
      {"home_button", 5, "ok", "cc3 range, cc3=7/3, cc0 range, cc0=7/3, cc1 range, cc1=7/3", NotSupported, ""},
      {"restore_defaults", 1, "ok", "16.23=01", "418 UnsupportedCommandException: RestoreDefaults is not gettable.",
       ""},
      {"colour_level", 3, NotSupported, "", NotSupported, ""},
  };
}

TEST(CameraPropertiesTest, EveryPropertyReachesItsOwnControl) {
  std::set<std::string> covered;
  for (const RoundTrip& trip : RoundTrips()) {
    SCOPED_TRACE(trip.name);
    covered.insert(trip.name);
    Rig rig;
    rig.camera->SetUnit(25, 5, Hex("03 01 02 aa bb cc dd ee"));
    rig.camera->SetUnit(25, 13, Hex("01 09 0000 00000000 0000000000000000"));
    rig.camera->SetUnit(20, 3, {246});

    EXPECT_EQ(rig.Set(trip.name, trip.value), trip.setOutcome);
    EXPECT_EQ(rig.Traffic(), trip.setTraffic);
    EXPECT_EQ(rig.Get(trip.name), trip.getOutcome);
    EXPECT_EQ(rig.Traffic(), trip.getTraffic);

    Rig otherVendor({.productType = ProductType::GenericUvc, .version = {10, 0, 0}});
    EXPECT_EQ(otherVendor.agent.Invoke(trip.name)->Ok(), trip.generic);
  }

  command::CommandRegistry registry;
  RegisterCommands(registry);
  EXPECT_THAT(registry.GetNames(), testing::ElementsAreArray(covered));
}

TEST(CameraPropertiesTest, ValuesAreCheckedAgainstTheCamerasRangeOrElseTheBuiltInOne) {
  Rig rig;
  rig.camera->SetControl("cc3", {}, {.minimum = 100, .maximum = 500, .step = 10});
  rig.camera->Fail("vp3 range");
  const std::string assertion = std::string(" - ") + utilities::BoundedValueAssertion;

  EXPECT_EQ(rig.Set("zoom_value", 505), OutOfRange("100<=505<=500"));
  EXPECT_EQ(rig.Set("zoom_value", 495), "ok");
  EXPECT_EQ(rig.Set("saturation", 59), OutOfRange("60<=59<=200"));
  EXPECT_EQ(rig.Set("focus_auto", 0), OutOfRange("1<=0<=2"));
  EXPECT_EQ(rig.Set("go_to_preset", 128), OutOfRange("0<=128<=127"));
  EXPECT_EQ(rig.Set("restore_defaults", 2), OutOfRange("1<=2<=1"));
  EXPECT_EQ(rig.Set("tracking_retain_seconds", 0), OutOfRange("1<=0<=5") + assertion);
  EXPECT_EQ(rig.Set("tracking_area", -1), OutOfRange("0<=-1<=2") + assertion);
}

TEST(CameraPropertiesTest, AMissingControlIsRefusedBeforeTheFirmwareIsConsidered) {
  Rig old({.productType = ProductType::Visk8, .version = {9, 1, 47}});
  for (const char* name : {"roll_value", "camera_in_use", "get_current_preset", "tracking_area", "tracking_mode",
                           "tracking_retain_seconds"}) {
    EXPECT_EQ(old.Get(name), WrongBuild) << name;
  }
  old.camera->RemoveControl("cc2");
  EXPECT_EQ(old.Get("roll_value"), NotSupported);

  Rig development({.productType = ProductType::Visk8, .version = {109, 1, 48}, .buildType = BuildType::Development});
  EXPECT_EQ(development.Get("tracking_mode"), "0 Mode1");
  EXPECT_EQ(development.Get("roll_value"), WrongBuild);
  EXPECT_EQ(development.Get("camera_serial_number"), WrongBuild);
}

TEST(CameraPropertiesTest, WhatTheCameraRefusesIsReportedByNumber) {
  Rig rig;
  for (const char* request : {"cc0?", "16.13", "25.5?", "23.6", "cc3="}) {
    rig.camera->Fail(request);
  }
  EXPECT_EQ(rig.Get("pan_value"), "144");
  EXPECT_EQ(rig.Set("pan_value", 1), "255");
  EXPECT_EQ(rig.Get("style"), "144");
  EXPECT_EQ(rig.Set("style", 1), "255");
  EXPECT_EQ(rig.Get("camera_serial_number"), "255");
  EXPECT_EQ(rig.agent.Invoke("style")->status, "");

  EXPECT_EQ(rig.Set("tracking_area", 1), "255");
  EXPECT_THAT(rig.Traffic(), testing::Not(testing::HasSubstr("25.5=")));

  rig.camera->Fail("cc1=");
  EXPECT_EQ(rig.Set("home_button", 0), "ok");
  rig.camera->Fail("cc0=");
  EXPECT_EQ(rig.Set("home_button", 0), "255");
}

TEST(CameraPropertiesTest, TheCatalogueListsNoneOfThemAndAsksTheCameraNothing) {
  const Rig rig;
  EXPECT_FALSE(rig.agent.LoadCommands().HasCommand("zoom_value"));
  EXPECT_THAT(rig.Traffic(), IsEmpty());
}

std::unique_ptr<command::Command> Create(const char* name, std::shared_ptr<test::ScriptedChannel> channel) {
  command::CommandArgs args;
  args.firmware = std::make_shared<Firmware>(Visk8);
  args.channel = std::move(channel);
  return BuiltInCommands().Create(name, args);
}

TEST(CameraPropertiesTest, DecodesShortAndPaddedPayloads) {
  const struct {
    const char* name;
    const char* payload;
    std::string outcome;
  } cases[] = {
      {"style", "", "-1"},
      {"style", "05 01", "5 Face"},
      {"pan_value", "01020304050607", "-1L"},
      {"white_balance_value", "64", "-1"},
      {"camera_serial_number", "", "''"},
      {"camera_serial_number", "41 00 42 20 00 0a 00", std::string("'A\0B'", 5)},
  };
  for (const auto& [name, payload, outcome] : cases) {
    const ResponsePtr response = command::MakeResponse("Success");
    response->payload = Hex(payload);
    Create(name, std::make_shared<test::ScriptedChannel>("config"))->DecodeResponse(*response);
    EXPECT_EQ(Describe(*response), outcome) << name << " " << payload;
  }
}

TEST(CameraPropertiesTest, HoldsTheChannelForTheExchangeAndReportsItsFailures) {
  using Step = test::ScriptedChannel::Step;
  for (const Step step : {Step::Lock, Step::Write, Step::Read}) {
    const auto channel = std::make_shared<test::ScriptedChannel>("config");
    channel->ThrowOn(step, std::make_exception_ptr(42));
    EXPECT_EQ(Create("style", channel)->Execute()->status, "ErrorTransport");
    EXPECT_FALSE(channel->IsLocked());
  }

  const auto refusing = std::make_shared<test::ScriptedChannel>("config");
  refusing->RefuseWrites();
  EXPECT_EQ(Create("style", refusing)->Execute()->status, "ErrorTransport");
  EXPECT_EQ(refusing->ReadCount(), 0);
}

}  // namespace
}  // namespace zelmar::device::camera
