#pragma once

#include "Platform/Audio/AudioLibrary.h"

namespace zelmar::platform {

class Miniaudio final : public AudioLibrary {
 public:
  // `Null` takes samples in real time and makes no sound. `Best` falls back on it where there is no sound card.
  enum class Driver { Best, Null };

  explicit Miniaudio(Driver driver = Driver::Best) : driver_(driver) {}

  Result<std::unique_ptr<AudioContext>> OpenContext() override;
  Result<std::unique_ptr<PlaybackDevice>> OpenPlayback(const std::optional<AudioDeviceId>& id, const PcmFormat& format,
                                                       PlaybackSource& source) override;

 private:
  const Driver driver_;
};

}  // namespace zelmar::platform
