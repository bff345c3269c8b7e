#pragma once

#include "Platform/Audio/AudioLibrary.h"

namespace zelmar::platform {

class Miniaudio final : public AudioLibrary {
 public:
  // `System` plays through the system's own sound service or not at all. `Null` takes samples in real time and makes
  // no sound.
  enum class Driver { System, Null };

  explicit Miniaudio(Driver driver = Driver::System) : driver_(driver) {}

  Result<std::unique_ptr<AudioContext>> OpenContext() override;
  Result<std::unique_ptr<PlaybackDevice>> OpenPlayback(const std::optional<AudioDeviceId>& id, const PcmFormat& format,
                                                       PlaybackSource& source) override;

 private:
  const Driver driver_;
};

}  // namespace zelmar::platform
