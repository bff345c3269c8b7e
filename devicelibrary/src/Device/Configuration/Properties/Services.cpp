// The UCP link's own services, the clocks, and the two storage blocks.

#include <array>

#include "Device/Configuration/DeviceRecords.h"
#include "Device/Configuration/Properties/Families.h"
#include "Utilities/BoundedTypes/value.h"
#include "Utilities/Format.h"

namespace zelmar::device::configuration {
namespace {

using utilities::CheckBounds;
using utilities::Format;

// The reply is a byte for the kind, a byte for the build and then the serial number as text. The
// bytes 02 01 followed by a serial number give "VEXA_AudioBar-Release: " and that number.
void DecodeDiscovery(const Command&, Response& response) {
  constexpr std::array Kinds{"VEXA_SystemHub", "VEXA_AudioBar", "VEXA_MicPod"};
  constexpr std::array Builds{"Release", "Manufacturing"};
  constexpr std::size_t SerialLength = 15;
  ByteReader in(response.payload);
  // A byte of 0 wraps to a huge unsigned number here, so the single comparison with the array's
  // size below refuses 0 as well as values that are too large.
  const std::size_t kind = in.U8() - 1U;  // Both count from 1.
  const std::size_t build = in.U8() - 1U;
  // The serial number must have at least 15 characters. A longer one is taken whole, since Rest
  // returns all that is left.
  if (kind < Kinds.size() && build < Builds.size() && in.Remaining() >= SerialLength) {
    response.SetText(Format("%s-%s: ", Kinds[kind], Builds[build]).append(utilities::AsText(in.Rest())));
  } else {
    response.SetText(NoStringText);
  }
}

constexpr Property UcpDiscover{
    .name = "ucp_discover",
    .access = ReadOnly,
    .products = {{AnyVexa, {0, 8}, AnyVersion, KnownBuilds}},
    .minUcpApiVersion = 2,
    .hidden = true,
    .decode = DecodeDiscovery,
};

// A ping carries no payload, so AlwaysSet has to mark it as a set.
constexpr Property UcpPing{
    .name = "ucp_ping",
    .access = WriteOnly,
    .range = {1, 1},
    .products = {{AnyVexa, {0, 0, 7}, AnyVersion, KnownBuilds}},
    .hidden = true,
    .op = OpRule::ByValues,
    .prepare = AlwaysSet,
    .encode = EncodeNothing,
};

// One or two ports, then perhaps an address: as one integer, or as its four parts.
void EncodeUdpInfo(Command& command) {
  const std::vector<int>& values = command.Values();
  // Ports go out low byte first, so 5000, which is 0x1388, becomes 88 13.
  command.payload.U16Le(LowWord(values[0]));
  if (values.size() >= 2) {
    command.payload.U16Le(LowWord(values[1]));
  }
  if (values.size() == 3) {
    command.payload.I32Le(values[2]);
  } else if (values.size() >= 6) {
    // The parts are reversed so that both forms of an address give the same bytes. Parts a, b, c,
    // d go out as d, c, b, a, just as I32Le sends an integer whose top byte is a.
    AppendLowBytes(command, std::array{values[5], values[4], values[3], values[2]});
  }
}

void DecodeUdpInfo(const Command&, Response& response) {
  ByteReader in(response.payload);
  // The initializers in braces run from left to right, so the reads follow the order of the reply:
  // two ports, then the address. The address is read big-endian, although EncodeUdpInfo writes it
  // little-endian.
  const UdpInfoResult info{.firstPort = in.U16Le(), .secondPort = in.U16Le(), .address = in.U32Be()};
  if (in.Ok()) {
    response.SetRecord(ResponseValueType::UdpLinkInfo, info);
  } else {
    response.SetText(InvalidSizeText);
  }
}

constexpr Property UdpInfo{
    .name = "udp_info",
    .access = ReadWrite,
    .products = {{VexaHub, {2, 7}, Since(0, 5, 0)}},
    .hidden = true,
    .prepare = GetWithUpTo<1>,
    .encode = EncodeUdpInfo,
    .decode = DecodeUdpInfo,
};

// A token, then perhaps its new state. Without a token the request is neither a get nor a set.
void EncodeOpcode(Command& command) {
  const std::vector<int>& values = command.Values();
  if (values.empty()) {
    // The prepare step has already made a request without values a get, so this has to override
    // it.
    command.getSet = protocol::GetSet::None;
    return;
  }
  command.payload.U16Le(LowWord(values[0]));
  // GetWithUpTo<1> leaves a request as a set only when it has two values or more, so values[1]
  // exists here. A set of {0x1234, 1} becomes 34 12 01.
  if (command.IsSet()) {
    command.payload.U8(LowByte(values[1]));
  }
}

void DecodeOpcode(const Command&, Response& response) {
  ByteReader in(response.payload);
  // The token and the state are read in separate statements because the order in which function
  // arguments are evaluated is not fixed. The text is built first and dropped if the reply proves
  // too short. 34 12 01 gives "Token: 0x1234 State: 1".
  std::string text = Format("Token: 0x%x", in.U16Le());
  text += Format(" State: %d\n", in.U8());
  response.SetText(in.Ok() ? text : "failed to get publish opcode");
}

constexpr Property PublishOpcode{
    .name = "publish_opcode",
    .access = ReadWrite,
    .products = {{AnyVexa, {2, 3, 8}, AnyVersion}, {AnyVexa, {2, 3, 7}, AnyVersion, Manufacturing}},
    .hidden = true,
    .prepare = GetWithUpTo<1>,
    .values = ValuePolicy::Always,
    .encode = EncodeOpcode,
    .decode = DecodeOpcode,
};

// Both names share one table entry, and subscribe_token, the second of the family, uses the
// function one above that of publish_token. Two values name the token, and a third makes the
// request a set.
void PrepareToken(Command& command) {
  AddIndexToFunction(command);
  GetWithUpTo<2>(command);
}

void EncodeToken(Command& command) {
  const auto values = RequireValues(
      command, 2, R"(this function requires 2 arguments (CID, FID) for get plus the "set/clear" argument for set.)");
  // A get sends the CID and the FID. A set adds the set/clear value, which is there because a
  // request of two values has become a get.
  AppendLowBytes(command, values.first(command.IsSet() ? 3 : 2));
}

void DecodeToken(const Command&, Response& response) {
  ByteReader in(response.payload);
  // One read for each statement keeps the fields in the order of the reply: CID, FID, state.
  std::string text = Format("Token CID: %d", in.U8());
  text += Format(", FID: %d", in.U8());
  text += Format(" State: %d\n", in.U8());
  response.SetText(in.Ok() ? text : "failed to get publish token");
}

constexpr Property PublishToken{
    .family = {"publish_token", "subscribe_token"},
    .access = ReadWrite,
    .products = {{AnyVexa, {2, 1}, AnyVersion, KnownBuilds}},
    .hidden = true,
    .prepare = PrepareToken,
    .values = ValuePolicy::Always,
    .encode = EncodeToken,
    .decode = DecodeToken,
};

// This changes whether the property is listed, and leaves its access and supported versions as
// they are.
void ListOnlyForManufacturing(Command& command) { command.hidden = !command.IsManufacturing(); }

void DecodeBlockTransferInfo(const Command&, Response& response) {
  constexpr int SizeUnit = 8;
  ByteReader in(response.payload);
  // The reply counts the size in units of 8, so 100 becomes 800. The result is kept in 16 bits,
  // which hold up to 8191 units, or 65528.
  const BlockTransferInfoResult info{
      .firstInfo = in.U8(), .secondInfo = in.U8(), .size = LowWord(in.U16Le() * SizeUnit), .value = in.U32Le()};
  if (in.Ok()) {
    response.SetRecord(ResponseValueType::BlockTransferInfo, info);
  } else {
    response.SetText("failed to get block transfer info");
  }
}

constexpr Property BlockTransferInfo{
    .name = "block_transfer_info",
    .access = ReadOnly,
    .products = {{AnyVexa, {4, 0, 8}, AnyVersion}, {AnyVexa, {4, 0, 7}, AnyVersion, Manufacturing}},
    .prepare = ListOnlyForManufacturing,
    .decode = DecodeBlockTransferInfo,
};

// A time of day is its format, hour, minute and second. The hour runs to 23 in both formats.
constexpr std::size_t TimeFields = 4;
// The two formats serve as the lower and upper bound of the check in EncodeTime, so they must stay
// consecutive.
enum TimeFormat : std::uint8_t { TwelveHours = 1, TwentyFourHours = 2 };

void EncodeTime(Command& command) {
  const auto values =
      RequireValues(command, TimeFields, "this function requires a vector of 4 (four) integers as its argument. ");
  // The checks come before anything is appended. The hour is sent on the 24-hour scale even with
  // the 12-hour format, so {1, 15, 5, 9} becomes 01 0F 05 09.
  CheckBounds(TwelveHours, TwentyFourHours, values[0]);
  CheckBounds(0, 23, values[1]);
  CheckBounds(0, 59, values[2]);
  CheckBounds(0, 59, values[3]);
  AppendLowBytes(command, values);
}

void DecodeTime(const Command&, Response& response) {
  if (response.payload.size() != TimeFields) {
    response.SetText("failed to get time data");
    return;
  }
  ByteReader in(response.payload);
  const int format = in.U8();
  int hour = in.U8();
  const int minute = in.U8();
  const int second = in.U8();
  const char* halfOfDay = "";
  if (format == TwelveHours) {
    // AM or PM must be chosen before the next line folds the hour, since 3 and 15 both end up as
    // 3. Hours 0 and 12 are both shown as 12, so 01 0F 05 09 reads "03:05:09 PM" and hour 0 reads
    // "12" with AM.
    halfOfDay = hour < 12 ? " AM" : " PM";
    hour = hour == 0 || hour == 12 ? 12 : hour % 12;
  }
  response.SetText(Format("%02d:%02d:%02d%s", hour, minute, second, halfOfDay));
}

constexpr Property Time{
    .name = "time",
    .access = ReadWrite,
    .range = {1, 1},
    .products = {{Qorb5, {6, 3, 5}, Since(1, 0, 0)}},
    .encode = EncodeTime,
    .decode = DecodeTime,
};

void EncodeDateAndTime(Command& command) {
  const auto values = RequireExactValues(
      command, 6, "this function requires in order the values of: year, month, day, hour, minute, second.");
  // The year needs two bytes, low byte first, and the other five values take one each. {2024, 3,
  // 9, 14, 5, 7} becomes E8 07 03 09 0E 05 07.
  command.payload.U16Le(LowWord(values.front()));
  AppendLowBytes(command, values.subspan(1));
}

void DecodeDateAndTime(const Command&, Response& response) {
  ByteReader in(response.payload);
  std::string text = std::to_string(in.U16Le());
  // Each separator stands before the field that it introduces, so the loop reads the five fields
  // after the year. E8 07 03 09 0E 05 07 gives "2024-03-09 14:05:07".
  for (const char separator : {'-', '-', ' ', ':', ':'}) {
    text += Format("%c%02d", separator, in.U8());
  }
  // Bytes left over mean that the reply is not a date of this layout, so it yields NoValue and no
  // text.
  if (in.Remaining() == 0) {
    SetTextIfRead(response, in, text);
  } else {
    response.SetInteger(NoValue);
  }
}

constexpr Property RealTimeClock{
    .name = "real_time_clock",
    .access = ReadWrite,
    .products = {{VexaHub, {0, 5, 8}, AnyVersion, KnownBuilds}},
    .prepare = ListOnlyForManufacturing,
    .encode = EncodeDateAndTime,
    .decode = DecodeDateAndTime,
};

constexpr std::size_t StorageBlockSize = 50;

std::string StorageBlockUsage() {
  return Format("this function requires a vector of %zu integers as its argument. ", StorageBlockSize);
}

void EncodeStorageBlock(Command& command) {
  // The text is passed to the check as an argument, so it is built even when the count is right.
  const std::string usage = StorageBlockUsage() + "Received only " + std::to_string(command.Values().size());
  AppendLowBytes(command, RequireExactValues(command, StorageBlockSize, usage));
}

void DecodeStorageBlock(const Command&, Response& response) {
  const std::size_t size = response.payload.size();
  // A block of the right size becomes upper-case hex with a space after the last byte too. For any
  // other size the text gives the number of bytes received.
  response.SetText(size == StorageBlockSize
                       ? utilities::ToUpperHex(response.payload, " ") + " "
                       : Format("Invalid answer: only %zubytes received out of %zu.", size, StorageBlockSize));
}

// The two blocks have consecutive functions, which AddIndexToFunction selects by name. Text is
// refused outright with the usage message, as a block is written from 50 integers.
constexpr Property RpiDataStorage{
    .family = {"rpi_data_storage_1", "rpi_data_storage_2"},
    .access = ReadWrite,
    .products = {{Qorb9, {8, 67, 8}, Since(0, 9, 0)}},
    .hidden = true,
    .op = OpRule::ByValues,
    .prepare = AddIndexToFunction,
    .encode = EncodeStorageBlock,
    .encodeText = [](Command&, std::string_view) { Refuse(StorageBlockUsage()); },
    .decode = DecodeStorageBlock,
};

}  // namespace

// Both token names and both storage blocks are covered by one entry each, because their properties
// name a whole family.
void RegisterServices(command::CommandRegistry& registry) {
  Register(registry, {&UcpDiscover, &UcpPing, &UdpInfo, &PublishOpcode, &PublishToken, &BlockTransferInfo, &Time,
                      &RealTimeClock, &RpiDataStorage});
}

}  // namespace zelmar::device::configuration
