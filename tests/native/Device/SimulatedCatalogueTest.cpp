// Every product's simulated device, from a generated file, against the product's own catalogue.

#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Device/Camera/Properties.h"
#include "Device/Configuration/AudioRecords.h"
#include "Device/PropertyText.h"
#include "Protocol/Mock/File.h"
#include "Utilities/Format.h"
#include "Utilities/Substrings.h"
#include "support/Eventually.h"
#include "support/SimulatedProduct.h"

namespace zelmar::device {
namespace {

using command::CommandDescriptor;
using command::Response;
using command::ResponsePtr;
using command::ResponseValueType;
using test::Get;
using test::Set;
using Values = std::vector<int>;
using Names = std::set<std::string>;
using enum ProductType;

// The exceptions, which docs/simulated-devices.md lists too.

// The product has no factory value and no generator for these, so there is nothing to read and nowhere to write.
Names WithoutFactoryValue(ProductType product, bool manufacturing) {
  // The two builds have separate lists: for a VexaHub the manufacturing build gives three names
  // and none of the long list further down.
  if (manufacturing) {
    switch (product) {
      case Qorb5:
        return {"backlight_level"};
      case Qorb9:
        return {"test_aux_loopback", "test_ethernet_loopback"};
      case VexaHub:
        return {"block_transfer_info", "gpio_factory_reset", "rpi_running_line"};
      default:
        return {"accel_position", "block_transfer_info", "jtag_lock", "mag_position"};
    }
  }
  switch (product) {
    case Qorb7:
      return {"speaker_input_level", "usb_input_level"};
    case Qorb9:
      return {"agc_enable"};
    case GenericUvc:
      return {"anti_flicker", "backlight_compensation", "exposure_compensation_auto", "exposure_compensation_value",
              "focus_auto",   "white_balance_auto"};
    case VexaHub: {
      Names names{"dynamic_boost_enabled",           "fast_calibration",   "firmware_version_emmc",
                  "microphone_ducking_enabled",      "poe_port_run_ctl",   "presentation_mode",
                  "presentation_mode_enabled_state", "program_audio_mode", "uboot_version",
                  "usb_connection_status",           "vexa_bubble_debug"};
      for (const std::string component : {"0", "1", "2", "3", "4", "5"}) {
        // Six components with two names each add 12 to the 11 above, so a VexaHub has 23 names
        // here.
        names.insert({"firmware_version_bar_" + component, "uboot_version_bar_" + component});
      }
      return names;
    }
    case VexaBar:
    case VexaPod:
      return {"uboot_version"};
    default:
      return {};
  }
}

// The names whose reads are expected to give no value. The test compares them for equality, so a
// name that begins to answer must be taken out, just as a new silent one must be put in.
Names Unanswered(const test::ProductFile& file) {
  const bool manufacturing = file.buildType == firmware::BuildType::Manufacturing;
  Names names = WithoutFactoryValue(file.type, manufacturing);
  if (manufacturing && IsVexa(file.type)) {
    names.insert("active_boot_image");  // Its factory value, "F5", is not one of VEXA's images.
  }
  return names;
}

// These are read, but do not read back what was written.
const Names NotReadBack{
    // A write starts the test, and the reads play its results.
    "test_eeprom",
    "test_emmc",
    "test_emmc_chip1",
    // Their generators answer, and a write is not stored.
    "aux_in_detect",
    "aux_out_detect",
    "audio_codec_register",
};

// How to use the properties that are not one plain number.

const std::map<std::string, Values> ReadArguments{
    {"audio_codec_register", {0, 1}},
    {"firmware_version_emmc", {1}},
    {"vl_pos_override", {4}},
};

// One example for a property that takes several values, or whose reading is not simply the number
// written.
struct Record {
  Values written;
  testing::Matcher<std::string> read;  // As Describe gives it.
};

// What is read need not mirror what is written. For audio_clock_vco the values 1 and 50 read back
// as 50 alone. In vl_pos_override the low byte comes first, so that -6 becomes faffffff, while
// room_dimensions puts the high byte first, so that 2 becomes 00000002. The real_time_clock is
// matched up to the hour, since it may run on between the write and the read.
const std::map<std::string, Record> Records{
    {"audio_clock_vco", {{1, 50}, "50"}},
    {"board_serial_number", {TextToValues("BOARD-0123456789ABC"), "BOARD-0123456789ABC"}},
    {"mac_address", {{1, 2, 3, 4, 5, 0xFE}, "0102030405fe"}},
    {"microphone_eq", {{3, -4, 5}, "3 -4 5"}},
    {"real_time_clock", {{2031, 7, 15, 10, 0, 0}, testing::StartsWith("2031-07-15 10:")}},
    {"room_dimensions", {{-1, 2, 3, 4, 5, 6, 0, 0, 0, 0}, testing::StartsWith("ffffffff000000020000000300000004")}},
    {"second_bar_info", {{0, 0, 0, 0, 0, 0, 7, 8, 9, 1}, testing::EndsWith("00000007000000080000000901")}},
    {"serial_number", {TextToValues("SERIAL-01234567"), "SERIAL-01234567"}},
    {"time", {{1, 12, 30, 15}, "12:30:15 PM"}},
    {"vl_pos_override", {{4, 2, 1, 5, -6, 7}, "08000000020105000000faffffff07000000"}},
    {"vl_spot_talker_pos", {{1, -2, 3}, "2000000001000000feffffff03000000"}},
};

// What must be switched on before a property can be used.
const std::map<std::string, std::string> Switches{
    {"presentation_mode", "presentation_mode_enabled_state"},
    {"voice_amplification_aux_in", "voice_amplification"},
};

// Brings a reply to one line of text, so that numbers, texts and records can be compared with the
// same matchers. Types without a case of their own come out as the hex of the raw payload.
std::string Describe(const Response& response) {
  switch (response.valueType) {
    case ResponseValueType::Text:
      return response.text;
    case ResponseValueType::Integer:
      return std::to_string(response.integer);
    case ResponseValueType::Integer64:
      return std::to_string(response.integer64);
    case ResponseValueType::MicrophoneEq: {
      const auto gains = response.GetRecord<configuration::MicrophoneEqResult>();
      return utilities::Format("%d %d %d", gains.low, gains.mid, gains.high);
    }
    default:
      return utilities::ToHex(response.payload);
  }
}

// A decoder that cannot use a reply may still report success, with -1 or a complaint for a value.
bool HasValue(const Response& response) {
  const std::string value = Describe(response);
  // Leaving out the first letter finds both Invalid and invalid. A -1 counts as missing when no
  // payload came with it, so a device that really sends -1 still has a value.
  return response.Ok() && !value.empty() && !(value == "-1" && response.payload.empty()) &&
         !utilities::Contains(value, "nvalid") && !utilities::Contains(value, "failed");
}

// Every named value, or else both ends of the range.
Values ValuesToTry(const CommandDescriptor& property) {
  Values values;
  for (const auto& [value, text] : property.valueTexts) {
    values.push_back(value);
  }
  // A range of 0 to 10 without named values gives 0 and 10, and what lies between is not tried.
  return values.empty() ? Values{property.min, property.max} : values;
}

// A camera's properties are in no catalogue, so they are asked of the commands themselves.
std::vector<CommandDescriptor> CameraProperties(const test::ProductFile& file) {
  command::CommandRegistry registry;
  camera::RegisterCommands(registry);
  command::CommandArgs args;
  args.firmware =
      std::make_shared<firmware::Firmware>(firmware::Firmware{.productType = file.type, .version = file.version});
  args.channel =
      std::make_shared<protocol::channel::File>(std::make_shared<network::transport::FileChannel>(file.name));

  std::vector<CommandDescriptor> properties;
  for (const std::string& name : registry.GetNames()) {
    // Create is the test of support: a command that throws UnsupportedCommandException is left out
    // of the catalogue. Another exception would escape and fail the test.
    try {
      const auto probe = registry.Create(name, args);
      properties.push_back({.name = name,
                            .min = static_cast<std::int32_t>(probe->range.min),
                            .max = static_cast<std::int32_t>(probe->range.max),
                            .readable = IsReadable(probe->access),
                            .writable = IsWritable(probe->access),
                            .valueTexts = probe->valueTexts});
    } catch (const command::UnsupportedCommandException&) {
      // The camera lacks it, or it cannot be read.
    }
  }
  return properties;
}

// One parameter of the suite. The label becomes part of the test's name through PrintTo, so it
// must be unique and hold nothing but letters, digits and underscores.
struct Product {
  std::string label;
  test::ProductFile file;

  friend void PrintTo(const Product& product, std::ostream* out) { *out << product.label; }
};

class SimulatedCatalogue : public testing::TestWithParam<Product> {
 protected:
  // Some properties need arguments to be read, such as vl_pos_override, where the 4 asked for is
  // also the first value that Records writes.
  ResponsePtr Read(const std::string& name) const {
    const auto arguments = ReadArguments.find(name);
    return Get(*product_, name, arguments == ReadArguments.end() ? Values{} : arguments->second);
  }

  void ExpectReadBack(const std::string& name, const Record& record) const {
    EXPECT_EQ(Set(*product_, name, record.written)->status, "Success") << name << " = " << record.written.front();
    EXPECT_THAT(Describe(*Read(name)), record.read) << name;
  }

  void ExpectRoundTrips(const CommandDescriptor& property) const {
    const std::string& name = property.name;
    if (const auto record = Records.find(name); record != Records.end()) {
      ExpectReadBack(name, record->second);
      return;
    }
    if (const auto needed = Switches.find(name); needed != Switches.end()) {
      // The answer is not checked here, since the status of the write that follows shows whether
      // the property can be used.
      Set(*product_, needed->second, {1});
    }
    int changes = 0;
    for (const int value : ValuesToTry(property)) {
      // A value that the device already holds would read back even if the write did nothing, so it
      // is skipped. In a range of 0 to 10 with 0 set, 0 is passed over and 10 is written, which
      // makes one change. The reading is taken afresh on each turn, as the write before may have
      // changed it.
      if (Describe(*Read(name)) != std::to_string(value)) {
        ExpectReadBack(name, {{value}, std::to_string(value)});
        ++changes;
      }
    }
    // Without this a property whose values were all skipped would pass untested.
    EXPECT_GT(changes, 0) << name;
  }

  // The device may restart to take on the new mode.
  void ExpectUsbSpeedModeRoundTrip(const CommandDescriptor& property) const {
    // Takes an end of the range that is not set now, so that the write is a real change.
    const int mode = Read(property.name)->integer == property.min ? property.max : property.min;
    EXPECT_EQ(Set(*product_, property.name, {mode})->status, "Success");
    EXPECT_TRUE(test::Eventually([&] {
      // A read may fail while the device restarts, so it is repeated until it succeeds with the
      // new mode.
      const ResponsePtr response = Read(property.name);
      return response->Ok() && response->integer == mode;
    }));
  }

  const test::SimulatedProduct product_{GetParam().file};
  const Names unanswered_ = Unanswered(GetParam().file);
};

TEST_P(SimulatedCatalogue, EveryPropertyIsReadAndReadsBackWhatIsWritten) {
  const test::ProductFile& file = GetParam().file;
  ASSERT_EQ(product_->GetProductType(), file.type);
  const std::vector<CommandDescriptor> catalogue =
      IsCamera(file.type) ? CameraProperties(file) : product_->GetCommands();
  // An empty catalogue would send the loops below through without testing a thing.
  ASSERT_GT(catalogue.size(), 5U);

  // These reads come before the first write, so they show the values that the product starts with.
  Names withoutValue;
  for (const CommandDescriptor& property : catalogue) {
    if (property.readable && !HasValue(*Read(property.name))) {
      withoutValue.insert(property.name);
    }
  }
  EXPECT_THAT(withoutValue, testing::ContainerEq(unanswered_));

  // Held back until the others are done, since a restart in the middle could disturb their reads
  // and writes. The pointer stays valid because the catalogue is not changed.
  const CommandDescriptor* usbSpeedMode = nullptr;
  for (const CommandDescriptor& property : catalogue) {
    if (!property.readable || !property.writable || unanswered_.contains(property.name) ||
        NotReadBack.contains(property.name)) {
      continue;
    }
    if (property.name == "usb_speed_mode") {
      usbSpeedMode = &property;
    } else {
      ExpectRoundTrips(property);
    }
  }
  if (usbSpeedMode != nullptr) {
    ExpectUsbSpeedModeRoundTrip(*usbSpeedMode);
  }
}

std::vector<Product> AllProducts() {
  const std::vector<Product> products{
      {"Qorb5", {.type = Qorb5}},
      {"Qorb7", {.type = Qorb7}},
      {"DualQorb", {.type = Qorb7, .name = "dual.json"}},
      {"Qorb7s", {.type = Qorb9, .name = "qorb7s.json"}},
      {"Qorb9", {.type = Qorb9}},
      {"Visk8", {.type = Visk8, .version = {10, 0, 0}}},
      {"GenericUvc", {.type = GenericUvc, .version = {0, 0, 0}}},
      {"VexaHub", {.type = VexaHub, .name = "hub-4-2-room.json"}},
      {"VexaBar", {.type = VexaBar}},
      {"VexaPod", {.type = VexaPod}},
  };
  std::vector<Product> all = products;
  // Goes through the first list while the second grows, as adding to the list under iteration
  // could invalidate the loop. The choice goes by type and not by label: DualQorb is a Qorb7 and
  // gets no manufacturing twin, while Qorb7s is a Qorb9 and has one called Qorb7sManufacturing.
  for (Product product : products) {
    if (product.file.type != Qorb7 && !IsCamera(product.file.type)) {
      product.label += "Manufacturing";
      product.file.buildType = firmware::BuildType::Manufacturing;
      all.push_back(product);
    }
  }
  return all;
}

INSTANTIATE_TEST_SUITE_P(, SimulatedCatalogue, testing::ValuesIn(AllProducts()), testing::PrintToStringParamName());

}  // namespace
}  // namespace zelmar::device
