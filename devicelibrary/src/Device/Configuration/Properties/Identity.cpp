// Serial numbers, hardware addresses, chip ids and hardware revisions.

#include <stdexcept>

#include "Device/Configuration/Properties/Families.h"
#include "Utilities/Format.h"
#include "Utilities/Substrings.h"

namespace zelmar::device::configuration {
namespace {

constexpr std::size_t AddressSize = 6;
constexpr std::size_t BoardSerialLength = 19;

void EncodeCharacters(Command& command) { command.SetStringValue(ValuesAsText(command.Values())); }

template <std::size_t Length>
void EncodeSerial(Command& command, std::string_view serial) {
  if (serial.size() != Length) {
    Refuse("this function requires a string of exactly " + std::to_string(Length) + " characters as its argument. ");
  }
  command.payload.Append(utilities::ToBytes(serial));
}

void PrepareSerialNumber(Command& command) {
  if (IsVexa(command.Product()) && command.IsManufacturing()) {
    command.access = ReadWrite;
  }
}

constexpr Property SerialNumber{
    .name = "serial_number",
    .access = ReadOnly,
    .products = {{Qorb5, {5, 11, 5}, AnyVersion},
                 {Qorb5, {4, 23, 4}, AnyVersion, Manufacturing},
                 {Qorb9, {8, 11, 8}, AnyVersion},
                 {Qorb9, {7, 23, 7}, AnyVersion, Manufacturing},
                 {AnyVexa, {0, 2, 8}, Since(0, 4, 0)},
                 {AnyVexa, {7, 2, 7}, AnyVersion, Manufacturing}},
    .prepare = PrepareSerialNumber,
    .encode = EncodeCharacters,
    .encodeText = EncodeSerial<SerialLength>,
    .decode = DecodeSerialText,
};

constexpr Property BoardSerialNumber{
    .name = "board_serial_number",
    .access = ReadWrite,
    .products = {{AnyVexa, {7, 1, 7}, AnyVersion, Manufacturing}},
    .encode = EncodeCharacters,
    .encodeText = EncodeSerial<BoardSerialLength>,
    .decode = DecodeSerialText,
};

void EncodeNewSerial(Command& command, std::string_view serial) {
  if (serial.empty() || serial.size() > 16) {
    Refuse("this function requires a string of maximum 16 characters as its argument. ");
  }
  command.payload.Append(utilities::ToBytes(serial));
}

constexpr Property NewSerialNumber{
    .name = "new_serial_number",
    .access = WriteOnly,
    .range = {1, 1},
    .products = {{Qorb9, {7, 12, 7}, AnyVersion, Manufacturing}},
    .encode = EncodeCharacters,
    .encodeText = EncodeNewSerial,
};

void EncodeAddress(Command& command) {
  AppendLowBytes(command, RequireExactValues(command, AddressSize, "this function requires a vector of six integers."));
}

// Six hexadecimal numbers between colons. Whatever follows the digits of a number is ignored.
void EncodeAddressText(Command& command, std::string_view text) {
  constexpr std::string_view Usage = "this function requires a hex string of the form <aa:bb:cc:dd:ee:ff>.";
  std::vector<int> address;
  try {
    for (const std::string& group : utilities::Split(text, ':')) {
      address.push_back(std::stoi(group, nullptr, 16));
    }
  } catch (const std::logic_error&) {
    Refuse(Usage);
  }
  if (address.size() != AddressSize) {
    Refuse(Usage);
  }
  AppendLowBytes(command, address);
}

void DecodeAddress(const Command&, Response& response) {
  response.SetText(response.payload.empty() ? NoStringText : utilities::ToHex(response.payload));
}

void DecodeUpperCaseAddress(const Command&, Response& response) {
  response.SetText(response.payload.empty() ? NoStringText : utilities::ToUpperHex(response.payload));
}

void PrepareMacAddress(Command& command) {
  if (command.IsManufacturing()) {
    command.access = ReadWrite;
  } else {
    command.minUcpApiVersion = 2;
  }
}

constexpr Property MacAddress{
    .name = "mac_address",
    .access = ReadOnly,
    .products = {{VexaBar | VexaPod, {0, 16, 8}, AnyVersion}, {AnyVexa, {7, 3, 7}, AnyVersion, Manufacturing}},
    .prepare = PrepareMacAddress,
    .encode = EncodeAddress,
    .encodeText = EncodeAddressText,
    .decode = DecodeAddress,
};

constexpr Property NewBoxMacAddress{
    .name = "new_box_address",
    .access = WriteOnly,
    .range = {1, 1},
    .products = {{Qorb9, {7, 13, 7}, AnyVersion, Manufacturing}},
    .encode = EncodeAddress,
    .encodeText = EncodeAddressText,
};

constexpr Property BoxMacAddress{
    .name = "box_address",
    .access = ReadOnly,
    .products = {{Qorb7, {2, 1, 2}, Since(1, 0, 0), KnownBuilds},
                 {Qorb9, {2, 1, 8}, Since(0, 9, 0)},
                 {Qorb9, {7, 178, 7}, AnyVersion, Manufacturing}},
    .decode = DecodeUpperCaseAddress,
};

constexpr Property BarAddressPrimary{
    .name = "bar_address_primary",
    .access = ReadOnly,
    .products = {{Qorb7, {3, 1, 16}, Since(2, 0, 0)}, {Qorb9, {3, 1, 8}, Since(0, 11, 196188)}},
    .decode = DecodeAddress,
};

constexpr Property BarAddressSecondary{
    .name = "bar_address_secondary",
    .access = ReadOnly,
    .products = {{Qorb7, {3, 1, 17}, Since(2, 0, 0)}, {Qorb9, {3, 2, 8}, Since(0, 11, 196188)}},
    .decode = DecodeAddress,
};

void DecodeAssociatedBar(const Command&, Response& response) {
  ByteReader in(response.payload);
  std::string text;
  for (const std::uint8_t byte : in.Take(AddressSize)) {
    text += std::to_string(byte) + " ";
  }
  response.SetText(in.Ok() ? text : InvalidSizeText);
}

constexpr Property AssocBarId{
    .name = "assoc_bar_id",
    .access = ReadOnly,
    .products = {{VexaHub, {2, 13, 0}, Since(1, 12, 0)}},
    .minUcpApiVersion = 4,
    .hidden = true,
    .routed = true,
    .decode = DecodeAssociatedBar,
};

constexpr Property PrimaryChipID{
    .name = "primary_chip_id",
    .access = ReadOnly,
    .products = {{Qorb9, {7, 40, 7}, AnyVersion, Manufacturing}},
};

constexpr Property SecondaryChipID{
    .name = "secondary_chip_id",
    .access = ReadOnly,
    .products = {{Qorb9, {7, 168, 7}, AnyVersion, Manufacturing}},
};

constexpr Property HwRevision{
    .name = "hw_revision",
    .access = ReadOnly,
    .products = {{Qorb5, {5, 13, 5}, Since(1, 0, 0)},
                 {Qorb5, {4, 11, 4}, AnyVersion, Manufacturing},
                 {Qorb9, {8, 13, 8}, AnyVersion},
                 {Qorb9, {7, 11, 7}, AnyVersion, Manufacturing},
                 {VexaHub, {0, 4, 0}, Since(2, 0, 0)},
                 {VexaHub, {0, 4, 0}, AnyVersion, Manufacturing},
                 {VexaBar | VexaPod, {0, 4, 7}, AnyVersion, KnownBuilds}},
};

constexpr Property HwRevisionChip1{
    .name = "hw_revision_chip1",
    .access = ReadOnly,
    .products = {{Qorb9, {7, 139, 7}, AnyVersion, Manufacturing}, {VexaHub, {0, 4, 7}, AnyVersion, KnownBuilds}},
    .hidden = true,
    .prepare = ReachSecondChip,
};

}  // namespace

void RegisterIdentity(command::CommandRegistry& registry) {
  Register(registry, {&SerialNumber, &BoardSerialNumber, &NewSerialNumber, &MacAddress, &NewBoxMacAddress,
                      &BoxMacAddress, &BarAddressPrimary, &BarAddressSecondary, &AssocBarId, &PrimaryChipID,
                      &SecondaryChipID, &HwRevision, &HwRevisionChip1});
}

}  // namespace zelmar::device::configuration
