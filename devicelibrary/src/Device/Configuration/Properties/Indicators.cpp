// What a device shows: its LEDs, its identification blink and its display.

#include <algorithm>
#include <array>
#include <chrono>

#include "Device/Configuration/Properties/Families.h"
#include "Utilities/BoundedTypes/value.h"
#include "Utilities/Format.h"

namespace zelmar::device::configuration {
namespace {

using utilities::CheckBounds;

constexpr Property LEDFlags{
    .name = "led_flags",
    .access = ReadWrite,
    .range = {0, 255},
    .products = {{Qorb9, {7, 8, 7}, AnyVersion, Manufacturing}, {VexaBar | VexaPod, {0, 0, 7}, Never, Manufacturing}},
};

// An LED's id, then red, green, blue and brightness.
void EncodeLedLevel(Command& command) {
  const int lastLed = IsVexa(command.Product()) ? 11 : 7;
  const auto values =
      RequireValues(command, 5, "this function requires a vector of 5 (five) integers as its argument. ");
  CheckBounds(0, lastLed, values.front());
  AppendLowBytes(command, values);
}

void DecodeLedLevel(const Command&, Response& response) {
  const utilities::Bytes& reply = response.payload;
  if (reply.size() != 5) {
    response.SetText("failed to get LED level data");
    return;
  }
  response.SetText(utilities::Format("LED ID: 0x%02x, RED Level: %d, GREEN Level: %d, BLUE Level: %d, Brightness: %d",
                                     reply[0], reply[1], reply[2], reply[3], reply[4]));
}

constexpr Property LEDLevel{
    .name = "led_level",
    .access = WriteOnly,
    .range = {1, 1},
    .products = {{Qorb9, {7, 9, 7}, AnyVersion, Manufacturing}, {AnyVexa, {7, 6, 7}, AnyVersion, Manufacturing}},
    .encode = EncodeLedLevel,
    .decode = DecodeLedLevel,
};

std::uint16_t BoxLedMask(std::span<const int> leds) {
  constexpr int LastLed = 10;
  unsigned mask = 0;
  for (const int led : leds) {
    mask |= 1U << CheckBounds(0, LastLed, led);
  }
  return static_cast<std::uint16_t>(mask);
}

void EncodeBoxLedLevel(Command& command) {
  const auto values =
      RequireValues(command, 5,
                    "this function requires a vector of 5 (five) or more integers as its argument. Arg.1 = Red, "
                    "Arg.2 = Green, Arg.3 = Blue, Arg.4 = Intensity, Arg.5 = LED Idx, ... Arg.n = LED Idx");
  command.payload.U16Le(BoxLedMask(values.subspan(4)));
  AppendLowBytes(command, values.first(4));
}

constexpr Property BoxLEDLevel{
    .name = "box_led_level",
    .access = WriteOnly,
    .products = {{VexaHub, {1, 14, 7}, AnyVersion}},
    .hidden = true,
    .encode = EncodeBoxLedLevel,
};

enum WaveType { Triangle = 0, Rectangle = 1 };

// The hub fades from each step to the next. Repeating an intensity with no duration holds it, and then jumps.
void EncodeBoxLedPattern(Command& command) {
  const auto values = RequireValues(
      command, 6,
      "this function requires a vector of 6 (six) or more integers as its argument. Arg.1 = WaveType (0-triangle, "
      "1-rectangle), Arg.2 = InitInt, Arg.3 = InitDur, Arg.4 = FinInt, Arg.5 = FinDur, Arg.6 = LED Idx, ... "
      "Arg.n = LED Idx");
  const auto appendPhase = [&](int intensity, int milliseconds) {
    command.payload.U8(LowByte(intensity)).U16Le(LowWord(milliseconds));
    if (values.front() != Triangle) {
      command.payload.U8(LowByte(intensity)).U16Le(0);
    }
  };
  command.payload.U16Le(BoxLedMask(values.subspan(5)));
  appendPhase(values[1], values[2]);
  appendPhase(values[3], values[4]);
}

constexpr Property BoxLEDPattern{
    .name = "box_led_pattern",
    .access = WriteOnly,
    .products = {{VexaHub, {1, 15, 7}, AnyVersion}},
    .hidden = true,
    .encode = EncodeBoxLedPattern,
};

void RouteThroughHub(Command& command) {
  if (command.IsHub()) {
    command.SetUcpRoute(/*toOtherChip=*/false);
  }
}

// On the hub a port mask must precede the arguments. It is not sent.
void AppendBarLedArguments(Command& command, std::size_t count, const std::string& description) {
  const std::size_t first = command.IsHub() ? 1 : 0;
  const std::string portMask = command.IsHub() ? "the port mask, " : "";
  const auto values = RequireValues(command, first + count, "this function requires " + portMask + description);
  AppendLowBytes(command, values.subspan(first, count));
}

void EncodeBarLedLevel(Command& command) {
  AppendBarLedArguments(command, 3, "the color mode, the brightness enum and the dot/ring mode arguments.");
}

void EncodeBarLedPattern(Command& command) {
  AppendBarLedArguments(command, 2, "the pattern sub-selection and the pattern enum arguments.");
}

constexpr Property BarLEDLevel{
    .name = "bar_led_level",
    .access = WriteOnly,
    .products = {{VexaHub, {2, 6}, Since(0, 10, 0)}, {VexaBar | VexaPod, {2, 6}, Since(0, 12, 0)}},
    .hidden = true,
    .prepare = RouteThroughHub,
    .encode = EncodeBarLedLevel,
};

constexpr Property BarLEDPattern{
    .name = "bar_led_pattern",
    .access = WriteOnly,
    .products = {{VexaHub, {1, 19}, Since(0, 10, 0)}, {VexaBar | VexaPod, {1, 19}, Since(0, 12, 0)}},
    .hidden = true,
    .prepare = RouteThroughHub,
    .encode = EncodeBarLedPattern,
};

void EncodeColourTest(Command& command) {
  constexpr int AllLeds = 0x1FFFF;
  const auto values =
      RequireValues(command, 5, "this function requires the Bar LED mask, white, red, green and blue brightness.");
  command.payload.U24Le(static_cast<std::uint32_t>(RequireWithin(1, AllLeds, values.front())));
  for (const int brightness : values.subspan(1, 4)) {
    command.payload.U8(LowByte(std::clamp(brightness, 0, 100)));
  }
}

constexpr Property BarLEDColourTest{
    .name = "bar_led_colour_test",
    .access = WriteOnly,
    .products = {{VexaBar | VexaPod, {7, 29}, Since(1, 0, 0), Manufacturing}},
    .encode = EncodeColourTest,
};

// A status LED is set from three small numbers. A bar knows what they mean; for the hub they are looked up here.
struct Colour {
  int red;
  int green;
  int blue;
};

struct Pattern {
  int intensity;
  int initialIntensity;
  int initialMs;
  int finalMs;
};

constexpr std::array HubStatusLeds{7, 9, 8};
constexpr std::array StatusColours{Colour{255, 15, 0}, Colour{0, 255, 0}, Colour{255, 0, 0}};
constexpr std::array StatusPatterns{
    Pattern{0, 0, 100, 100},      // Off.
    Pattern{100, 100, 100, 100},  // On.
    Pattern{100, 0, 500, 1000},   // Blinking.
    Pattern{100, 0, 4000, 1000},  // Blinking now and then.
    Pattern{100, 0, 100, 250},    // Blinking fast.
};

void EncodeStatusLed(Command& command) {
  const auto values =
      RequireValues(command, 3, "this function requires a vector of 3 (three) integers as its argument. ");
  CheckBounds(0, command.IsHub() ? 2 : 1, values[0]);
  CheckBounds(0, int{StatusColours.size()} - 1, values[1]);
  CheckBounds(0, int{StatusPatterns.size()} - 1, values[2]);
  AppendLowBytes(command, values);
}

ResponsePtr ExecuteStatusLed(Command& command) {
  constexpr std::chrono::milliseconds PauseBeforePattern{100};
  if (!command.IsHub()) {
    return command.Transact();
  }
  ByteReader choices(command.payload.View());
  const int led = HubStatusLeds.at(choices.U8());
  const Colour colour = StatusColours.at(choices.U8());
  const Pattern pattern = StatusPatterns.at(choices.U8());

  ResponsePtr response =
      command.RunSubCommand(BoxLEDLevel, {colour.red, colour.green, colour.blue, pattern.intensity, led});
  if (!response->Ok()) {
    return response;
  }
  command.Pause(PauseBeforePattern);
  command.AdvanceSequence();
  response = command.RunSubCommand(
      BoxLEDPattern, {Rectangle, pattern.initialIntensity, pattern.initialMs, pattern.intensity, pattern.finalMs, led});
  return response->Ok() ? command::MakeResponse("Success") : response;
}

constexpr Property RpiLEDState{
    .name = "rpi_led_state",
    .access = WriteOnly,
    .range = {1, 1},
    .products = {{Qorb9, {8, 66, 8}, Since(0, 9, 0)}, {VexaHub, {}, Since(0, 5, 0)}},
    .encode = EncodeStatusLed,
    .execute = ExecuteStatusLed,
};

constexpr Property IdentifyBarLed{
    .name = "identify_bar_led",
    .access = WriteOnly,
    .range = {1, 1},
    .products = {{Qorb9, {8, 70, 8}, Since(1, 6, 255368)}},
};

// The request does not say which component is meant.
constexpr Property IdentifyVEXASoundModuleBase{
    .family = {"identify_bar_0", "identify_bar_1", "identify_bar_2", "identify_bar_3", "identify_pod_0",
               "identify_pod_1"},
    .access = WriteOnly,
    .range = {1, 1},
    .products = {{VexaHub, {8, 67, 8}, Since(2, 0, 0)}},
    .encode = EncodeOnlyByte,
};

constexpr Property LCDColour{
    .name = "lcd_colour",
    .access = ReadWrite,
    .range = {0, 7},
    .products = {{Qorb5, {4, 4, 4}, AnyVersion, Manufacturing}},
};

constexpr Property LCDControl{
    .name = "lcd_control",
    .access = ReadWrite,
    .range = {0, 1},
    .texts = {{0, "Off"}, {1, "On"}},
    .products = {{Qorb5, {4, 3, 4}, AnyVersion, Manufacturing}},
};

constexpr Property BacklightLevel{
    .name = "backlight_level",
    .access = ReadWrite,
    .range = {0, 255, 200},
    .products = {{Qorb5 | UnknownProduct, {4, 5, 4}, AnyVersion, Manufacturing | UnknownBuild}},
};

constexpr int MaxBrightness = 4000;

void EncodeBrightness(Command& command) {
  command.payload.U16Be(LowWord(CheckBounds(0, MaxBrightness, command.Values().front())));
}

constexpr Property DisplayBrightness{
    .name = "display_brightness",
    .access = ReadWrite,
    .range = {0, MaxBrightness, 200},
    .products = {{Qorb5, {6, 2, 5}, Since(1, 0, 0)}},
    .encode = EncodeBrightness,
    .decode = DecodeU16BigEndian,
};

constexpr Property AmbientLightSensor{
    .name = "ambient_light_sensor",
    .access = ReadOnly,
    .products = {{Qorb5, {5, 49, 5}, Since(1, 0, 0)}, {Qorb9, {8, 49, 8}, Never}},
    .decode = DecodeU32BigEndian,
};

constexpr Property SelectMotif{
    .name = "selected_motif",
    .access = ReadWrite,
    .range = {0, 3},
    .texts = {{0, "Classic"}, {1, "Dot"}, {2, "ClassicWithTime"}, {3, "DotWithTime"}},
    .products = {{Qorb5, {6, 1, 5}, Since(1, 0, 0)}},
};

}  // namespace

void RegisterIndicators(command::CommandRegistry& registry) {
  Register(registry, {&LEDFlags, &LEDLevel, &BoxLEDLevel, &BoxLEDPattern, &BarLEDLevel, &BarLEDPattern,
                      &BarLEDColourTest, &RpiLEDState, &IdentifyBarLed, &IdentifyVEXASoundModuleBase, &LCDColour,
                      &LCDControl, &BacklightLevel, &DisplayBrightness, &AmbientLightSensor, &SelectMotif});
}

}  // namespace zelmar::device::configuration
