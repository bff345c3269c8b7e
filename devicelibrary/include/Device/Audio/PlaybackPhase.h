#pragma once

#include <string>
#include <utility>

#include "Device/State/DeviceEvents.h"

namespace zelmar::device::audio {

namespace phase {
inline constexpr char FastCalibrate[] = "fast-calibrate";
inline constexpr char Complete[] = "complete";
inline constexpr char Canceled[] = "canceled";
inline constexpr char Failure[] = "failure";
}  // namespace phase

inline constexpr char AlreadyUnderway[] = "An audio playback event is already underway.";

inline PlaybackEvent FailureEvent(std::string message) {
  return {.error = true, .phase = phase::Failure, .message = std::move(message)};
}

// Every operation ends with exactly one such event.
inline bool IsFinal(const PlaybackEvent& event) {
  return event.phase == phase::Complete || event.phase == phase::Canceled || event.phase == phase::Failure;
}

}  // namespace zelmar::device::audio
