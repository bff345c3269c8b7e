// Where the active talker is.

#include "Device/Configuration/Properties/Families.h"

namespace zelmar::device::configuration {
namespace {

// The hub tracks talkers on its other chip.
void PrepareHubTracker(Command& command) {
  if (command.IsHub()) {
    command.minUcpApiVersion = 3;
    command.SetUcpRoute(/*toOtherChip=*/true);
  }
}

void DecodeBubbleLocation(const Command&, Response& response) {
  ByteReader in(response.payload);
  const BubbleLocationValue location{.position = ReadPoint(in, &ByteReader::I32Le), .power = in.U32Le()};
  SetRecordOrReject(response, in.Ok(), ResponseValueType::BubbleLocation, location);
}

constexpr Property BubbleLocation{
    .name = "location_information",
    .access = ReadOnly,
    .products = {{Qorb5, {33, 2, 5}, Never},
                 {Qorb7, {1, 9, 2}, Since(2, 0, 0)},
                 {Qorb9, {8, 9, 8}, Since(0, 10, 0)},
                 {VexaHub, {8, 0, 8}, Since(0, 5, 0)}},
    .prepare = PrepareHubTracker,
    .decode = DecodeBubbleLocation,
};

ExtendedLocationValue ReadFullLocation(const Command& command, ByteReader& in) {
  if (command.IsHub()) {
    return {ReadPoint(in, &ByteReader::I32Le), in.U32Le(), in.U32Le(), in.U16Le()};
  }
  ExtendedLocationValue location{ReadPoint(in, &ByteReader::I32Be), in.U32Be(), in.U32Be(), in.U16Be()};

  // Early firmware does not report voice activity, so it is assumed.
  if (Between({1, 0, 0}, {1, 8, 0}).Contains(command.DeviceInfo().version)) {
    location.flags |= ExtendedLocationValue::VoiceActivityDetected;
  }
  return location;
}

// A bubble location, which may be followed by a word that tells of voice activity.
ExtendedLocationValue ReadShortLocation(ByteReader& in) {
  ExtendedLocationValue location{.position = ReadPoint(in, &ByteReader::I32Le)};
  in.Skip(sizeof(BubbleLocationValue::power));
  if (in.Remaining() >= sizeof(std::uint32_t) && in.U32Le() != 0) {
    location.flags = ExtendedLocationValue::VoiceActivityDetected;
  }
  return location;
}

void DecodeExtendedLocation(const Command& command, Response& response) {
  constexpr std::size_t FullSize = 22;
  ByteReader in(response.payload);
  const auto location = in.Remaining() >= FullSize ? ReadFullLocation(command, in) : ReadShortLocation(in);
  SetRecordOrReject(response, in.Ok(), ResponseValueType::ExtendedLocation, location);
}

constexpr Property LocationInfoEx{
    .name = "location_infoext",
    .access = ReadOnly,
    .products = {{Qorb5, {5, 25, 5}, Never},
                 {Qorb7, {1, 25, 2}, Never},
                 {Qorb9, {8, 25, 8}, Since(1, 1, 206439)},
                 {VexaHub, {8, 0}, Since(1, 5, 378153)}},
    .prepare = PrepareHubTracker,
    .decode = DecodeExtendedLocation,
};

void DecodeTdoaLocation(const Command& command, Response& response) {
  ByteReader in(response.payload);
  const TdoaLocationValue location{.location = ReadFullLocation(command, in),
                                   .tdoaX = in.I32Be(),
                                   .tdoaY = in.I32Be(),
                                   .tdoaAux = in.U16Be(),
                                   .singleBarTdoaX = in.I32Be(),
                                   .singleBarTdoaY = in.I32Be(),
                                   .singleBarAux1 = in.I32Be(),
                                   .singleBarAux2 = in.I32Be(),
                                   .singleBarAux3 = in.U16Be()};
  SetRecordOrReject(response, WasReadExactly(in), ResponseValueType::TdoaLocation, location);
}

constexpr Property LocationInfoTDoA{
    .name = "location_info_tdoa",
    .access = ReadOnly,
    .products = {{Qorb9, {8, 22, 8}, Since(2, 0, 0)}},
    .decode = DecodeTdoaLocation,
};

void DecodeBubbleDebug(const Command&, Response& response) {
  ByteReader in(response.payload);
  const VexaBubbleDebugValue words{.debug0 = in.U32Le(), .debug1 = in.U32Le(), .debug2 = in.U32Le()};
  response.SetRecord(ResponseValueType::VexaBubbleDebug, in.Ok() ? words : VexaBubbleDebugValue{});
}

constexpr Property VEXABubbleDebug{
    .name = "vexa_bubble_debug",
    .access = ReadOnly,
    .products = {{VexaHub, {8, 6, 8}, Since(1, 11, 0)}},
    .minUcpApiVersion = 3,
    .routed = true,
    .decode = DecodeBubbleDebug,
};

}  // namespace

void RegisterLocation(command::CommandRegistry& registry) {
  Register(registry, {&BubbleLocation, &LocationInfoEx, &LocationInfoTDoA, &VEXABubbleDebug});
}

}  // namespace zelmar::device::configuration
