// The controls with which the factory and firmware developers examine the VEXA system's audio paths.

#include "Device/Configuration/Properties/Families.h"
#include "Utilities/Format.h"

namespace zelmar::device::configuration {
namespace {

using utilities::Format;

// The only row asks for a manufacturing build. On another build CopyFacts finds no match, so the
// command gets neither ids nor supported versions from here.
constexpr Property AudioAttenuation{
    .name = "audio_attenuation",
    .access = ReadWrite,
    .range = {0, 15},
    .products = {{VexaHub, {7, 12, 7}, AnyVersion, Manufacturing}},
};

// A switch. Two more values may follow one that is on.
void EncodeLoopback(Command& command) {
  const std::span<const int> values = command.Values();
  const bool on = LowByte(values.front()) != 0;
  // The two extra values go together or not at all: {1, 5, 6} sends three bytes, while {1, 5}
  // sends only the 1 and {0, 5, 6} only the 0.
  AppendLowBytes(command, values.first(on && values.size() >= 3 ? 3 : 1));
}

constexpr Property AudioLoopback{
    .name = "audio_loopback",
    .access = WriteOnly,
    .products = {{VexaHub, {7, 13, 7}, AnyVersion, Manufacturing}},
    .encode = EncodeLoopback,
};

// Mode 0 stands alone and anything after it is ignored, so {0, 40} sends just the 0. With another
// mode the second value is required and goes through SetValue, not straight into the payload like
// the mode.
void EncodeVco(Command& command) {
  const std::uint8_t mode = LowByte(command.Values().front());
  command.payload.U8(mode);
  if (mode != 0) {
    const auto values =
        RequireValues(command, 2, R"(this function requires either "0" as argument or "1" and a percentage value. )");
    command.SetValue(values[1]);
  }
}

void DecodeVco(const Command& command, Response& response) {
  ByteReader in(response.payload);
  const bool disabled = in.U8() != 0;
  const std::uint8_t percentage = in.U8();
  if (in.Ok()) {
    response.SetText(Format("VCO %s.Value: %x", disabled ? "disabled" : "enabled", percentage));
  } else {
    // A reply of fewer than two bytes is no error here: one byte is shown as a plain value and
    // none gives NoValue.
    DecodeByte(command, response);
  }
}

constexpr Property AudioClockVco{
    .name = "audio_clock_vco",
    .access = ReadWrite,
    .range = {0, 100, 0},
    .products = {{VexaHub, {7, 14, 7}, AnyVersion, Manufacturing}},
    .encode = EncodeVco,
    .decode = DecodeVco,
};

// A port index and a MAC address. One more value before them names the components to which the request is passed on.
constexpr std::size_t DebugPortSize = 7;

// Seven values address the device itself and leave the command readable. An eighth shifts the list
// by one: the first then becomes the wrap target, and the command can only be written.
void PrepareDebugPort(Command& command) {
  if (command.Values().size() > DebugPortSize) {
    command.access = WriteOnly;
    command.wrapTarget = LowByte(command.Values().front());
  }
}

void EncodeDebugPort(Command& command) {
  const auto values = RequireValues(
      command, DebugPortSize,
      "this function requires the audio port index number and the MAC address (1 + 6 bytes separated by comma).");
  // Skips the wrap target, which travels outside the payload. Of eight values, the second to the
  // eighth are sent; anything after them is dropped, so the payload is always seven bytes.
  AppendLowBytes(command, values.subspan(values.size() > DebugPortSize ? 1 : 0, DebugPortSize));
}

// The text is built even from a short reply and thrown away at the end, because the reader's state
// covers the port index and the address together.
void DecodeDebugPort(const Command&, Response& response) {
  ByteReader in(response.payload);
  std::string text = Format("Port index:%d  MAC address: ", in.U8());
  const char* separator = "";
  // The separator is empty for the first byte and a colon afterwards, so the address neither
  // starts nor ends with one.
  for (const std::uint8_t byte : in.Take(DebugPortSize - 1)) {
    text += Format("%s%x", separator, byte);
    separator = ":";
  }
  response.SetText(in.Ok() ? text : InvalidSizeText);
}

constexpr Property AudioDebugPort{
    .name = "audio_debug_port",
    .access = ReadWrite,
    .products = {{AnyVexa, {9, 12}, Since(1, 0, 0)}},
    .minUcpApiVersion = 2,
    .hidden = true,
    .prepare = PrepareDebugPort,
    .encode = EncodeDebugPort,
    .decode = DecodeDebugPort,
};

// The hub passes the bars' masks on to the ports that the first value names, and cannot read them back.
void PrepareBarDebugMasks(Command& command) {
  if (!command.IsHub()) {
    return;
  }
  command.access = WriteOnly;
  // Three values are the least that can name the ports and both masks, so only then is the first
  // one taken as the target.
  if (command.Values().size() >= 3) {
    command.wrapTarget = LowByte(command.Values().front());
  } else if (command.IsSet()) {
    AlwaysGet(command);
  }
}

void EncodeDebugMasks(Command& command) {
  // Write-only access marks the form that starts with the ports. {4, 1, 3} then sends 1 and 3 as
  // two little-endian 32-bit numbers, eight bytes in all. A readable command starts with the
  // masks, so {1, 3} sends the same bytes.
  const std::size_t first = command.access == WriteOnly ? 1 : 0;
  const auto values =
      RequireValues(command, first + 2, "this function requires the gate control mask and the enable/disable mask.");
  command.payload.I32Le(values[first]).I32Le(values[first + 1]);
}

// Reads one 32-bit number, although a set sends two. The error text is written after SetInteger so
// that it is the text that remains.
void DecodeDebugMask(const Command&, Response& response) {
  ByteReader in(response.payload);
  response.SetInteger(in.I32Le());
  if (!in.Ok()) {
    response.text = InvalidSizeText;
  }
}

// Has no prepare hook, so it stays readable on the hub and its values start directly with the
// masks.
constexpr Property BoxAudioDebugMask{
    .name = "box_audio_debug_mask",
    .access = ReadWrite,
    .products = {{VexaHub, {9, 13}, Since(1, 0, 0)}},
    .minUcpApiVersion = 2,
    .hidden = true,
    .encode = EncodeDebugMasks,
    .decode = DecodeDebugMask,
};

constexpr Property BarAudioDebugMask{
    .name = "bar_audio_debug_mask",
    .access = ReadWrite,
    .products = {{AnyVexa, {9, 14}, Since(1, 0, 0)}},
    .minUcpApiVersion = 2,
    .hidden = true,
    .prepare = PrepareBarDebugMasks,
    .encode = EncodeDebugMasks,
    .decode = DecodeDebugMask,
};

}  // namespace

// Passes addresses, which stay valid because the properties are constants with static storage. A
// property left out of this list still compiles but is not registered.
void RegisterAudioDiagnostics(command::CommandRegistry& registry) {
  Register(registry, {&AudioAttenuation, &AudioLoopback, &AudioClockVco, &AudioDebugPort, &BoxAudioDebugMask,
                      &BarAudioDebugMask});
}

}  // namespace zelmar::device::configuration
