#pragma once

#include <cstdint>
#include <string>

#include "Utilities/Event/Publisher.h"

namespace zelmar::device {

namespace connection {

enum class Status : std::uint32_t { Connected = 0, Disconnected = 1, Resetting = 2, Reconnected = 3 };

struct Event {
  std::wstring id;  // The device's, or that of a hardware component that came or went.
  Status status = Status::Connected;

  friend bool operator==(const Event&, const Event&) = default;
};

}  // namespace connection

namespace configuration {

struct StatusEvent {
  std::string name;
  std::uint32_t value = 0;  // Only the microphone level has one.

  friend bool operator==(const StatusEvent&, const StatusEvent&) = default;
};

}  // namespace configuration

namespace firmware {

struct LoadEvent {
  std::uint32_t code = 0;  // 1 while the device is being reset, else 0.
  std::uint32_t percent = 0;
  std::string state{};
  std::string message{};
  std::wstring deviceId{};
  bool flag = false;  // On a failure of block delivery: the channel was at fault.

  friend bool operator==(const LoadEvent&, const LoadEvent&) = default;
};

}  // namespace firmware

namespace audio {

// The progress of a test tone or a calibration.
struct PlaybackEvent {
  bool error = false;
  std::uint32_t percent = 0;
  std::string phase{};
  std::string message{};

  friend bool operator==(const PlaybackEvent&, const PlaybackEvent&) = default;
};

}  // namespace audio

// Everything that a device tells its listeners. Handlers run on the device's own threads: they may use the device, but
// must not shut it down or release the last reference to it.
struct DeviceEvents {
  utilities::event::Publisher<connection::Event> connection;
  utilities::event::Publisher<configuration::StatusEvent> status;
  utilities::event::Publisher<firmware::LoadEvent> load;
  utilities::event::Publisher<audio::PlaybackEvent> playback;
};

}  // namespace zelmar::device
