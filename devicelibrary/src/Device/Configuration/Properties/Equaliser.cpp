// The microphone equaliser. Users see the gains of three bands; the device keeps a curve of 128 points, which it reads
// and writes in eight segments.

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

#include "Device/Configuration/AudioRecords.h"
#include "Device/Configuration/Properties/Families.h"
#include "Utilities/Format.h"

namespace zelmar::device::configuration {
namespace {

using command::MakeResponse;

constexpr std::size_t SegmentCount = 8;
constexpr std::size_t SegmentPoints = 16;
constexpr std::size_t SegmentBytes = SegmentPoints * sizeof(std::uint16_t);
constexpr std::size_t CurvePoints = SegmentCount * SegmentPoints;
constexpr double UnityGain = 1024;  // A point is a linear gain in these units.
constexpr int MinPoint = 256;
constexpr int MaxPoint = 4096;
constexpr int MaxDecibels = 12;

using Curve = std::array<int, CurvePoints>;

// The first and the last point of the mid band.
struct Limits {
  std::uint8_t low;
  std::uint8_t high;
};

// Devices do not store the limits, so all of them share the pair that was last set.
constinit std::atomic<Limits> sharedLimits{Limits{5, 22}};

void AppendPoints(Command& command, std::span<const int> points) {
  for (const int point : points) {
    if (point < MinPoint || point > MaxPoint) {
      Refuse("each EQ bin has a range of . ");
    }
    command.payload.U16Be(LowWord(point));
  }
}

void ReadPoints(ByteReader& in, std::span<int> points) {
  std::ranges::generate(points, [&in] { return in.U16Be(); });
}

void EncodeSegment(Command& command) {
  AppendPoints(command, RequireExactValues(command, SegmentPoints,
                                           "this function requires 16 integer values corresponding to their respective "
                                           "segment frequency bins as its arguments. "));
}

void DecodeSegment(const Command&, Response& response) {
  if (response.payload.size() != SegmentBytes) {
    response.SetText(
        utilities::Format("Invalid answer: %zubytes received instead of %zu.", response.payload.size(), SegmentBytes));
    return;
  }
  std::string text;
  for (ByteReader in(response.payload); in.Remaining() > 0;) {
    text += utilities::Format("%04X ", in.U16Be());
  }
  response.SetText(text);
}

constexpr Property MicrophoneEQSegment{
    .family = {"microphone_eq_segment0", "microphone_eq_segment1", "microphone_eq_segment2", "microphone_eq_segment3",
               "microphone_eq_segment4", "microphone_eq_segment5", "microphone_eq_segment6", "microphone_eq_segment7"},
    .access = ReadWrite,
    .products = {{Qorb9, {18, 32, 8}, Since(1, 9, 0)}, {VexaHub, {8, 32, 8}, Since(2, 0, 0)}},
    .hidden = true,
    .prepare = AddIndexToFunction,
    .encode = EncodeSegment,
    .decode = DecodeSegment,
};

double ToPoint(int decibels) { return std::pow(10.0, decibels / 20.0) * UnityGain; }

int ToDecibels(int point) {
  return point == 0 ? -MaxDecibels : static_cast<int>(std::lround(20 * std::log10(point / UnityGain)));
}

// How much of a point belongs to the band below a limit. Bands cross-fade over five points.
double WeightBelow(std::size_t point, int limit) {
  constexpr std::array Percentages{100, 95, 85, 50, 15, 5, 0};
  const int step = std::clamp(static_cast<int>(point) - limit, -3, 3) + 3;
  return Percentages.at(static_cast<std::size_t>(step)) / 100.0;
}

Curve BuildEqCurve(std::span<const int> gains, Limits limits) {
  const double low = ToPoint(gains[0]);
  const double mid = ToPoint(gains[1]);
  const double high = ToPoint(gains[2]);
  Curve curve{};
  for (std::size_t point = 0; point < CurvePoints; ++point) {
    const double belowLow = WeightBelow(point, limits.low);
    const double belowHigh = WeightBelow(point, limits.high);
    curve[point] = static_cast<int>((1 - belowLow) * mid * belowHigh + belowLow * low + (1 - belowHigh) * high);
  }
  return curve;
}

ResponsePtr RunSegment(Command& command, std::size_t segment, std::span<const int> points) {
  command.AdvanceSequence();
  return command.RunSubCommand(MicrophoneEQSegment, {points.begin(), points.end()}, segment);
}

ResponsePtr WriteCurve(Command& command) {
  ByteReader curve(command.payload.View());
  for (std::size_t segment = 0; segment < SegmentCount; ++segment) {
    std::array<int, SegmentPoints> points{};
    ReadPoints(curve, points);
    if (ResponsePtr response = RunSegment(command, segment, points); !response->Ok()) {
      return response;
    }
  }
  return MakeResponse("Success");
}

ResponsePtr ReadCurve(Command& command) {
  const Limits limits = sharedLimits;
  Curve curve{};
  for (std::size_t segment = 0; segment < SegmentCount; ++segment) {
    ResponsePtr response = RunSegment(command, segment, {});
    if (response->Ok() && response->payload.size() != SegmentBytes) {
      RejectLength(*response);
    }
    if (!response->Ok()) {
      return response;
    }
    ByteReader in(response->payload);
    ReadPoints(in, std::span(curve).subspan(segment * SegmentPoints, SegmentPoints));
  }

  ResponsePtr response = MakeResponse("Success");
  response->SetRecord(ResponseValueType::MicrophoneEq,
                      MicrophoneEqResult{.low = ToDecibels(curve.front()),
                                         .mid = ToDecibels(curve.at((std::size_t{limits.low} + limits.high) / 2)),
                                         .high = ToDecibels(curve.back()),
                                         .lowLimit = limits.low,
                                         .highLimit = limits.high});
  return response;
}

Limits RequireLimits(int low, int high) {
  if (low < 1 || low >= high || high > 126) {
    Refuse("the mid bins limits values should be between 1 and 126 ");
  }
  return {LowByte(low), LowByte(high)};
}

// Three gains, and optionally the two limits. The payload takes the whole curve, so that a bad point is refused before
// any segment is written: where the two cross-fades overlap, a point can exceed every band's gain.
void EncodeCurve(Command& command) {
  const auto values = RequireValues(command, 3,
                                    "this function requires 3 integer values corresponding to the desired low, medium "
                                    "and high frequency as its arguments. ");
  for (const int gain : values.first(3)) {
    RequireWithin(command.range.min, command.range.max, gain);
  }
  if (values.size() == 5) {
    const Limits limits = RequireLimits(values[3], values[4]);
    AppendPoints(command, BuildEqCurve(values, limits));
    sharedLimits = limits;
  } else {
    AppendPoints(command, BuildEqCurve(values, sharedLimits));
  }
}

ResponsePtr ExecuteEq(Command& command) { return command.IsSet() ? WriteCurve(command) : ReadCurve(command); }

void HideOnHub(Command& command) { command.hidden = command.IsHub(); }

constexpr Property MicrophoneEq{
    .name = "microphone_eq",
    .access = ReadWrite,
    .range = {-MaxDecibels, MaxDecibels, 0},
    .products = {{Qorb5, {}, Never}, {Qorb9, {}, Since(2, 0, 0)}, {VexaHub, {8, 0, 8}, Since(1, 0, 0)}},
    .prepare = HideOnHub,
    .encode = EncodeCurve,
    .execute = ExecuteEq,
};

}  // namespace

void RegisterEqualiser(command::CommandRegistry& registry) {
  Register(registry, {&MicrophoneEq, &MicrophoneEQSegment});
}

}  // namespace zelmar::device::configuration
