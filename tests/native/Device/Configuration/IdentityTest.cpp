/*
 * Checks serial numbers, addresses and hardware revisions, both as lists of integers and as text.
 * The tables cover requests and replies, while EncodeText shows the payload that a text would
 * produce without sending it. Whether a value can be written depends on the build: a factory
 * VexaPod accepts a serial number that the ordinary one calls read only.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Utilities/Format.h"
#include "native/Device/Configuration/ScriptedDevice.h"

namespace zelmar::test {
namespace {

using enum device::ProductType;

std::vector<int> Characters(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Identity, SerialNumbers) {
  // Spaces, line feeds and the trailing zero are removed, but a zero between characters stays.
  // That is why the expected text is built with an explicit length of 7, and its literal is split
  // so that the 2 does not join the octal escape.
  ExpectCases({
      {"serial_number",
       {Qorb5},
       {},
       "5/11/5 ?",
       "41 42 20 31 00 32 0a 00 20 00",
       std::string("'AB1\0"
                   "2'",
                   7)},
      {"serial_number", InFactory(Qorb9), {}, "7/23/7 ?", "20 00", "''"},
      {"serial_number", {VexaPod}, {}, "0/2 ?", "", "'failed to get string'"},
      {"serial_number", {VexaPod}, Characters("ABCDEFGHIJKLMNO"), "", "", Refused("this command is read only.")},
      {"serial_number", InFactory(VexaPod), Characters("ABCDEFGHIJKLMNO"),
       "7/2 = 41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f", "", "'ABCDEFGHIJKLMNO'"},
      {"board_serial_number",
       InFactory(VexaHub),
       {1},
       "",
       "",
       Refused("this function requires a string of exactly 19 characters as its argument. ")},
      {"new_serial_number", InFactory(Qorb9), Characters("AB"), "7/12/7 = 41 42", "", "65"},
      {"new_serial_number", InFactory(Qorb9), std::vector(17, 65), "", "",
       Refused("this function requires a string of maximum 16 characters as its argument. ")},
  });
}

TEST(Identity, Addresses) {
  const std::string address = "00 1a 2b 3c 4d 5e";
  const std::uint32_t firstApi = 0x00010001;
  // Letter case depends on the command: mac_address prints in lower case, box_address in upper
  // case. For assoc_bar_id the first six bytes are printed in decimal and a seventh is ignored,
  // but five are too few.
  ExpectCases({
      {"mac_address", InFactory(VexaHub), {0, 26, 43, 60, 77, 94}, "7/3 = " + address, "", "'001a2b3c4d5e'"},
      {"mac_address",
       {.product = VexaBar, .apiCompatVersion = firstApi},
       {},
       "",
       "",
       Refused("the device's UCP API version is not compatible with this command.")},
      {"new_box_address",
       InFactory(Qorb9),
       {1, 2},
       "",
       "",
       Refused("this function requires a vector of six integers.")},
      {"box_address", {Qorb7}, {}, "2/1/2 ?", address, "'001A2B3C4D5E'"},
      {"bar_address_secondary", {Qorb7}, {}, "3/1/17 ?", "", "'failed to get string'"},
      {"assoc_bar_id", {VexaHub}, {}, "2/13 ? route 92 09 00 00 00", "01 02 03 04 05 ff 07", "'1 2 3 4 5 255 '"},
      {"assoc_bar_id",
       {VexaHub},
       {},
       "2/13 ? route 92 09 00 00 00",
       "01 02 03 04 05",
       "'Invalid payload data size returned.'"},
  });
}

// The payload in hexadecimal, or the reason for which the text is refused.
std::string EncodeText(const std::string& name, device::ProductType product, const std::string& text) {
  const ScriptedDevice device(InFactory(product));
  const auto command = device::BuiltInCommands().Create(
      name, {.firmware = device.agent.GetFirmware(), .channel = device.channel, .probe = true});
  try {
    command->SetStringValue(text);
    return utilities::ToHex(command->payload.View());
  } catch (const device::command::UnsupportedCommandException& refusal) {
    // Only a refusal becomes text; other exceptions reach the test.
    return refusal.what();
  }
}

TEST(Identity, AddressesAndSerialNumbersHaveATextForm) {
  using testing::HasSubstr;
  // Parts are parsed leniently: a space and 0x may come first, trailing letters are ignored, and
  // the result is cut to one byte, so 1ff gives ff and -2 gives fe.
  EXPECT_EQ(EncodeText("mac_address", VexaBar, "00:1a:2B: 0x3c:1ff:-2z"), "001a2b3cfffe");
  // Refused are five parts, seven parts, an empty part and a number that needs more than 32 bits.
  for (const char* text : {"0:1:2:3:4", "0:1:2:3:4:5:6", "0:1::3:4:5", "0:1:2:3:4:100000000"}) {
    EXPECT_THAT(EncodeText("new_box_address", Qorb9, text), HasSubstr("of the form <aa:bb:cc:dd:ee:ff>.")) << text;
  }
  EXPECT_EQ(EncodeText("board_serial_number", VexaPod, std::string(19, '3')), std::string(38, '3'));
  EXPECT_EQ(EncodeText("new_serial_number", Qorb9, "AB"), "4142");
  // Empty text is refused with the same message as text that is too long.
  EXPECT_THAT(EncodeText("new_serial_number", Qorb9, ""), HasSubstr("maximum 16 characters"));
  EXPECT_EQ(EncodeText("hw_revision", Qorb9, "1"), "Setting a string payload is not supported for this command.");
}

TEST(Identity, TheSecondChipIsReachedDirectlyOrThroughHid) {
  const auto udp = network::transport::ChannelType::UdpSocket;
  // Over the default transport the request carries a route. Over UDP the command exists only when
  // the device itself is marked as chip1, and then no route is added.
  ExpectCases({
      {"hw_revision_chip1", {VexaHub}, {}, "0/4 ? route 12 09 00 00", "03", "3"},
      {"hw_revision_chip1", {.product = VexaHub, .transport = udp}, {}, "", "", Unsupported()},
      {"hw_revision_chip1", {.product = VexaHub, .transport = udp, .chip1 = true}, {}, "0/4 ?", "03", "3"},
  });
}

}  // namespace
}  // namespace zelmar::test
