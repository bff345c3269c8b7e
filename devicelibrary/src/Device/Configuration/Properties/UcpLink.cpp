// The UCP link's own services: discovery, ping, addresses and subscriptions.

#include <array>

#include "Device/Configuration/DeviceRecords.h"
#include "Device/Configuration/Properties/Families.h"
#include "Utilities/Format.h"

namespace zelmar::device::configuration {
namespace {

using utilities::Format;

void DecodeDiscovery(const Command&, Response& response) {
  constexpr std::array Kinds{"VEXA_SystemHub", "VEXA_AudioBar", "VEXA_MicPod"};
  constexpr std::array Builds{"Release", "Manufacturing"};
  ByteReader in(response.payload);
  // A byte of 0 wraps round to a huge unsigned number, so the single comparison with the table
  // size below turns away both 0 and values that are too high.
  const std::size_t kind = in.U8() - 1U;  // Both count from 1.
  const std::size_t build = in.U8() - 1U;
  // The size is checked before the rest is taken as the serial. The bytes 2 and 1 followed by a
  // serial give "VEXA_AudioBar-Release: " and the serial; a longer remainder is kept whole, as
  // Rest() does not cut it to SerialLength.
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

// Goes out as a set without a payload: AlwaysSet fixes the direction and EncodeNothing leaves out
// the value, so the 1 that the range allows never reaches the device.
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
  // Needs at least one value, because the first port is sent unconditionally. The number of values
  // alone decides what follows it.
  const std::vector<int>& values = command.Values();
  command.payload.U16Le(LowWord(values[0]));
  if (values.size() >= 2) {
    command.payload.U16Le(LowWord(values[1]));
  }
  if (values.size() == 3) {
    // Both forms of the address produce the same bytes. The integer 0x0A0B0C0D goes out low byte
    // first as 0D 0C 0B 0A, and the parts 10, 11, 12, 13 are appended in reverse to match.
    command.payload.I32Le(values[2]);
  } else if (values.size() >= 6) {
    AppendLowBytes(command, std::array{values[5], values[4], values[3], values[2]});
  }
}

void DecodeUdpInfo(const Command&, Response& response) {
  ByteReader in(response.payload);
  // Initializers in braces are evaluated from left to right, so the fields are read in the order
  // of the reply. Rearranging them would change which bytes they get. The ports have their low
  // byte first, the address its high byte.
  const UdpInfoResult info{.firstPort = in.U16Le(), .secondPort = in.U16Le(), .address = in.U32Be()};
  if (in.Ok()) {
    response.SetRecord(ResponseValueType::UdpLinkInfo, info);
  } else {
    response.SetText(InvalidSizeText);
  }
}

// A single value still makes a get, which asks about that port; from two values on the request is
// a set.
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
  // This has to come before the first value is read. It can occur because the property's
  // ValuePolicy::Always has the encoder run even for a request that has no values.
  if (values.empty()) {
    command.getSet = protocol::GetSet::None;
    return;
  }
  command.payload.U16Le(LowWord(values[0]));
  // The second value is read without a check of the count: GetWithUpTo<1> in the prepare step
  // leaves a request with one token as a get, so a set has at least two.
  if (command.IsSet()) {
    command.payload.U8(LowByte(values[1]));
  }
}

// Needs three bytes, a 16-bit token with the low byte first and a state. A reply that ends before
// the state gives the failure text and not half an answer.
void DecodeOpcode(const Command&, Response& response) {
  ByteReader in(response.payload);
  std::string text = Format("Token: 0x%x", in.U16Le());
  text += Format(" State: %d\n", in.U8());
  response.SetText(in.Ok() ? text : "failed to get publish opcode");
}

// The two rows differ in their last id, 8 for the ordinary firmware and 7 for the manufacturing
// one.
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

// The index separates publish_token from subscribe_token, which share this definition.
// GetWithUpTo<2> keeps a request with only the two ids a get, and a third value makes it a set.
void PrepareToken(Command& command) {
  AddIndexToFunction(command);
  GetWithUpTo<2>(command);
}

// RequireValues vouches for two values only. Taking three for a set relies on PrepareToken, which
// lets a request count as a set only when there are more than two.
void EncodeToken(Command& command) {
  const auto values = RequireValues(
      command, 2, R"(this function requires 2 arguments (CID, FID) for get plus the "set/clear" argument for set.)");
  AppendLowBytes(command, values.first(command.IsSet() ? 3 : 2));
}

void DecodeToken(const Command&, Response& response) {
  ByteReader in(response.payload);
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

// Needs eight bytes: two single bytes, a 16-bit size and a 32-bit value, the wider ones with the
// low byte first. The braces keep the reads in that order.
void DecodeBlockTransferInfo(const Command&, Response& response) {
  // The device counts the size in units of eight, so 100 in the reply is reported as 800.
  constexpr int SizeUnit = 8;
  ByteReader in(response.payload);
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

}  // namespace

void RegisterUcpLink(command::CommandRegistry& registry) {
  Register(registry, {&UcpDiscover, &UcpPing, &UdpInfo, &PublishOpcode, &PublishToken, &BlockTransferInfo});
}

}  // namespace zelmar::device::configuration
