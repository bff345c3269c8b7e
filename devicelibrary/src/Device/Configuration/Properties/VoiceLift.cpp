// The hub's voice lift. Its parameters live in blocks, which are read and written with one kind of message: a 32-bit
// mask that names parameters, followed in a set or a reply by their values.

#include <algorithm>
#include <cmath>
#include <optional>

#include "Device/Configuration/Properties/Families.h"
#include "Utilities/BoundedTypes/value.h"
#include "Utilities/Format.h"

namespace zelmar::device::configuration {
namespace {

using utilities::Format;

constexpr MessageIds CoreBlock{9, 5};
constexpr int TalkerPositionMask = 0x00000020;
constexpr int EnabledMask = 0x00100000;
constexpr int MuteMask = 0x04000000;
constexpr int SpotGainMask = 0x08000000;

constexpr MessageIds BubbleBlock{9, 15};
constexpr int BubbleModeMask = 0x001;
constexpr int SpotSelectedMask = 0x002;
constexpr int SelectedBarMask = 0x004;
constexpr int BarPositionMask = 0x008;
constexpr int SaveConfigurationMask = 0x010;
constexpr int SaveBubbleMask = 0x100;

void EncodeBlock(Command& command) {
  const std::span<const int> values = command.Values();
  command.payload.I32Le(values.front());
  AppendLowBytes(command, values.subspan(1));
}

void DecodeBlockAsText(const Command&, Response& response) {
  ByteReader in(response.payload);
  std::string text = Format("Mask: 0x%x", in.U32Le());
  for (const std::uint8_t argument : in.Rest()) {
    text += Format(", 0x%x", argument);
  }
  response.SetText(in.Ok() ? text : InvalidSizeText);
}

constexpr Property VlCoreAlgo{
    .name = "vl_core_algo",
    .access = ReadWrite,
    .products = {{VexaHub, CoreBlock, Since(0, 8, 0)}},
    .minUcpApiVersion = 2,
    .hidden = true,
    .routed = true,
    .prepare = GetWithUpTo<1>,
    .encode = EncodeBlock,
    .decode = DecodeBlockAsText,
};

constexpr Property BubbleParam{
    .name = "bubble_param",
    .access = ReadWrite,
    .products = {{VexaHub, BubbleBlock, Since(0, 8, 0)}},
    .minUcpApiVersion = 4,
    .hidden = true,
    .routed = true,
    .prepare = GetWithUpTo<1>,
    .encode = EncodeBlock,
    .decode = DecodeBlockAsText,
};

// The `size` bytes after the mask. Nothing, and a text in the response, if the reply is short or has another mask.
std::optional<ByteReader> ReadArguments(Response& response, int mask, std::size_t size) {
  ByteReader in(response.payload);
  const int answeredMask = in.I32Le();
  const ByteReader arguments(in.Take(size));
  if (in.Ok() && answeredMask == mask) {
    return arguments;
  }
  response.SetText(in.Ok() ? "Invalid argument mask returned." : InvalidSizeText);
  return std::nullopt;
}

// The first value, if it is in range. `describe` words the refusal from the lower bound, the value and the upper bound.
template <typename Describe>
int RequireInRange(const Command& command, Describe describe) {
  const int value = command.Values().front();
  const auto min = static_cast<int>(command.range.min);
  const auto max = static_cast<int>(command.range.max);
  if (!command.range.Contains(value)) {
    throw utilities::BoundedValueException<int>(min, max, value, "BoundedValueException: " + describe(min, value, max));
  }
  return value;
}

int RequireState(const Command& command) {
  const auto text = [&](int bound) { return command.valueTexts.at(LowByte(bound)).c_str(); };
  return RequireInRange(command, [&](int min, int value, int max) {
    return Format("!(%d(%s) <= %d <= %d(%s))", min, text(min), value, max, text(max));
  });
}

template <int Mask>
void EncodeState(Command& command) {
  command.payload.I32Le(Mask);
  if (command.IsSet()) {
    command.payload.U8(LowByte(RequireState(command)));
  }
}

template <int Mask>
void DecodeState(const Command& command, Response& response) {
  if (auto in = ReadArguments(response, Mask, 1)) {
    command.DecodeNamedByte(response, in->U8());
  }
}

struct BlockRequest {
  const Property* block;
  std::vector<int> values;
  std::size_t index = 0;
};

// Makes the requests in turn until one fails, and returns the last response. That of a get is decoded as `command`'s.
ResponsePtr RunBlockRequests(Command& command, const std::vector<BlockRequest>& requests) {
  ResponsePtr response;
  for (const BlockRequest& request : requests) {
    command.AdvanceSequence();
    response = command.RunSubCommand(*request.block, request.values, request.index);
    if (!response->Ok()) {
      return response;
    }
  }
  if (!command.IsSet()) {
    command.DecodeResponse(*response);
  }
  return response;
}

void CheckState(Command& command) { RequireState(command); }

// The core comes on last and goes off first, so that it never runs without the cancellers.
ResponsePtr ExecuteEnabled(Command& command) {
  constexpr int EchoCancellerMask = 32;
  constexpr int FeedbackCancellerMask = 1;
  constexpr int VoiceLiftBubbleMode = 2;
  if (!command.IsSet()) {
    return RunBlockRequests(command, {{&VlCoreAlgo, {EnabledMask}}});
  }

  const int state = command.Values().front();
  std::vector<BlockRequest> requests{
      {&BubbleParam, {BubbleModeMask, state != 0 ? VoiceLiftBubbleMode : 0}},
      {&AcousticCancellation, {AllHubPorts, EchoCancellerMask, state}, EchoCancellerIndex},
      {&AcousticCancellation, {AllHubPorts, FeedbackCancellerMask, state}, FeedbackCancellerIndex},
      {&VlCoreAlgo, {EnabledMask, state}},
  };
  if (state == 0) {
    std::ranges::reverse(requests);
  }
  return RunBlockRequests(command, requests);
}

constexpr Property VlEnabled{
    .name = "vl_enabled",
    .access = ReadWrite,
    .range = {0, 1},
    .texts = {{0, "Disabled"}, {1, "Enabled"}},
    .products = {{VexaHub, CoreBlock, Since(1, 20, 0)}},
    .encode = CheckState,
    .decode = DecodeState<EnabledMask>,
    .execute = ExecuteEnabled,
};

constexpr Property VlMute{
    .name = "vl_mute",
    .access = ReadWrite,
    .range = {0, 1},
    .texts = {{0, "Off"}, {1, "On"}},
    .products = {{VexaHub, CoreBlock, Since(1, 20, 0)}},
    .routed = true,
    .values = ValuePolicy::Always,
    .encode = EncodeState<MuteMask>,
    .decode = DecodeState<MuteMask>,
};

constexpr Property VlSpotSelected{
    .name = "vl_spot_selected",
    .access = ReadWrite,
    .range = {0, 1, 0},
    .texts = {{0, "RoomA"}, {1, "RoomB"}},
    .products = {{VexaHub, BubbleBlock, Since(1, 20, 0)}},
    .routed = true,
    .values = ValuePolicy::Always,
    .encode = EncodeState<SpotSelectedMask>,
    .decode = DecodeState<SpotSelectedMask>,
};

void EncodeSave(Command& command) {
  const int execute = RequireInRange(
      command, [](int min, int value, int max) { return Format("!(%d <=  %d <= %d)", min, value, max); });
  command.payload.I32Le(command.Index() == 0 ? SaveBubbleMask : SaveConfigurationMask).U8(LowByte(execute));
}

constexpr Property VlSave{
    .family = {"vl_bubble_save", "vl_cfg_save"},
    .access = WriteOnly,
    .range = {1, 1},
    .products = {{VexaHub, BubbleBlock, Since(1, 20, 0)}},
    .routed = true,
    .encode = EncodeSave,
    .decode = DecodeBlockAsText,
};

// Callers count quarters of a decibel; the hub keeps a linear gain.
constexpr float QuartersPerDecade = 80;

void EncodeSpotGain(Command& command) {
  command.payload.I32Le(SpotGainMask);
  if (command.IsSet()) {
    const int quarters = RequireInRange(
        command, [](int min, int value, int max) { return Format("!( %d <= %d <= %d )", min, value, max); });
    const float decades = static_cast<float>(quarters) / QuartersPerDecade;
    command.payload.F32Le(static_cast<float>(std::pow(10.0, double{decades})));
  }
}

void DecodeSpotGain(const Command& command, Response& response) {
  if (auto in = ReadArguments(response, SpotGainMask, sizeof(float))) {
    const float gain = in->F32Le();
    const bool usable = std::isfinite(gain) && gain > 0;
    response.SetInteger(
        static_cast<std::int32_t>(usable ? std::lround(QuartersPerDecade * std::log10(gain)) : command.range.min));
  }
}

constexpr Property VlSpotGain{
    .name = "vl_spot_gain",
    .access = ReadWrite,
    .range = {-24, 40},
    .products = {{VexaHub, CoreBlock, Since(1, 20, 0)}},
    .routed = true,
    .values = ValuePolicy::Always,
    .encode = EncodeSpotGain,
    .decode = DecodeSpotGain,
};

constexpr std::size_t PositionSize = 3 * sizeof(std::int32_t);

void EncodeTalkerPosition(Command& command) {
  if (command.IsSet() && command.Values().size() != 3) {
    Refuse("this function requires the set of coordinates (x,y,z)");
  }
  command.payload.I32Le(TalkerPositionMask);
  for (const int coordinate : command.Values()) {
    command.payload.I32Le(coordinate);
  }
}

void DecodeTalkerPosition(const Command&, Response& response) {
  if (auto in = ReadArguments(response, TalkerPositionMask, PositionSize)) {
    response.SetRecord<TalkerPositionValue>(ResponseValueType::TalkerPosition, ReadPoint(*in, &ByteReader::I32Le));
  }
}

constexpr Property VlSpotTalkerPosOverride{
    .name = "vl_spot_talker_pos",
    .access = ReadWrite,
    .products = {{VexaHub, CoreBlock, Since(1, 20, 0)}},
    .routed = true,
    .values = ValuePolicy::Always,
    .encode = EncodeTalkerPosition,
    .decode = DecodeTalkerPosition,
};

std::uint8_t RequireBarField(const std::string& field, int max, int value) {
  return LowByte(RequireWithin(0, max, AsUnsignedByte(value), "BoundedValueException (bar " + field + "): "));
}

// The values are a bar's id and, for a set, its orientation, rotation and position. The payload takes all but the id.
void EncodeBarPosition(Command& command) {
  constexpr std::string_view Usage =
      R"(this function requires the bar Id <0,1,2,3,4,5> for both "get" and "set" plus the orientation, rotation and )"
      R"(coordinates (x,y,z) for "set".)";
  RequireBarField("Id", 5, RequireValues(command, 1, Usage).front());
  if (command.IsSet()) {
    const auto values = RequireValues(command, 6, Usage);
    command.payload.U8(RequireBarField("orientation", 7, values[1]));
    command.payload.U8(RequireBarField("rotation", 3, values[2]));
    command.payload.I32Le(values[3]).I32Le(values[4]).I32Le(values[5]);
  }
}

void DecodeBarPosition(const Command&, Response& response) {
  if (auto in = ReadArguments(response, BarPositionMask, 2 + PositionSize)) {
    response.SetRecord(
        ResponseValueType::BarPositionOverride,
        BarPositionOverrideValue{
            .orientation = in->U8(), .rotation = in->U8(), .position = ReadPoint(*in, &ByteReader::I32Le)});
  }
}

ResponsePtr ExecuteBarPosition(Command& command) {
  std::vector<int> position{BarPositionMask};
  std::ranges::copy(command.payload.View(), std::back_inserter(position));
  return RunBlockRequests(command,
                          {{&BubbleParam, {SelectedBarMask, command.Values().front()}}, {&BubbleParam, position}});
}

constexpr Property VlPosOverride{
    .name = "vl_pos_override",
    .access = ReadWrite,
    .products = {{VexaHub, BubbleBlock, Since(1, 20, 0)}},
    .prepare = GetWithUpTo<1>,
    .values = ValuePolicy::Always,
    .encode = EncodeBarPosition,
    .decode = DecodeBarPosition,
    .execute = ExecuteBarPosition,
};

constexpr Property ActionTrigger{
    .name = "action_trigger",
    .access = WriteOnly,
    .range = {0, 0},
    .products = {{VexaHub, {1, 31}, Since(1, 20, 0)}},
    .minUcpApiVersion = 7,
    .hidden = true,
    .sentOnce = true,
};

void EncodeBarAction(Command& command) {
  EncodeByte(command);
  EncodeIndex(command);
}

constexpr Property ActionTriggerBar{
    .family = {"action_trigger_bar_id_0", "action_trigger_bar_id_1", "action_trigger_bar_id_2",
               "action_trigger_bar_id_3", "action_trigger_bar_id_4", "action_trigger_bar_id_5"},
    .access = WriteOnly,
    .range = {0, 0},
    .texts = {{0, "BarIdentify"}},
    .products = {{VexaHub, {1, 32}, Since(1, 20, 0)}},
    .minUcpApiVersion = 7,
    .sentOnce = true,
    .encode = EncodeBarAction,
};

}  // namespace

void RegisterVoiceLift(command::CommandRegistry& registry) {
  Register(registry, {&VlCoreAlgo, &BubbleParam, &VlEnabled, &VlMute, &VlSpotSelected, &VlSave, &VlSpotGain,
                      &VlSpotTalkerPosOverride, &VlPosOverride, &ActionTrigger, &ActionTriggerBar});
}

}  // namespace zelmar::device::configuration
