#pragma once

#include <cstdint>

// The structured values of the audio properties. Each comment names the ResponseValueType that goes with the record.
namespace zelmar::device::configuration {

// AgcSettings.
struct AgcSettings {
  std::uint8_t enable = 0;
  std::uint8_t useRms = 0;
  std::uint8_t softKnee = 0;
  std::uint8_t useVad = 0;  // Voice activity detection.
  std::uint16_t attackMs = 0;
  std::uint16_t releaseMs = 0;
  std::int16_t makeupGainDb = 0;
  std::uint8_t knee = 0;  // From 0, a hard knee, to 255, a fully soft one.

  bool operator==(const AgcSettings&) const = default;
};

// MicrophoneEq. Gains are in decibels; the limits are the first and the last frequency bin of the mid band.
struct MicrophoneEqResult {
  std::int32_t low = 0;
  std::int32_t mid = 0;
  std::int32_t high = 0;
  std::uint8_t lowLimit = 0;
  std::uint8_t highLimit = 0;

  bool operator==(const MicrophoneEqResult&) const = default;
};

struct AudioStreamingInfo {
  std::uint32_t firstField = 0;
  std::uint32_t channels = 0;
  std::uint32_t format = 0;  // 1 to 5: samples of 1, 2, 3, 4 and 4 bytes. 0: unknown.

  bool operator==(const AudioStreamingInfo&) const = default;
};

// AudioStreamSubscription.
struct AudioStreamSubscription {
  AudioStreamingInfo info;
  std::uint16_t lastField = 0;

  bool operator==(const AudioStreamSubscription&) const = default;
};

}  // namespace zelmar::device::configuration
