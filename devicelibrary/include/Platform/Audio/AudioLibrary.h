#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Platform/Result.h"

namespace zelmar::platform {

// Only the audio library knows what the bytes mean.
using AudioDeviceId = std::array<std::uint8_t, 256>;

struct AudioDeviceInfo {
  AudioDeviceId id{};
  std::wstring endpointId{};  // The same device in MediaSystem. Empty where there is no such thing.
  bool isDefault = false;
};

struct AudioDevices {
  std::vector<AudioDeviceInfo> playback;
  std::vector<AudioDeviceInfo> capture;
};

// A session with the system's sound service. COM is available to the thread that opened it for as long as it lives.
class AudioContext {
 public:
  virtual ~AudioContext() = default;

  virtual Result<AudioDevices> GetDevices() = 0;
};

struct PcmFormat {
  std::uint32_t sampleFormat = 0;  // An ma_format.
  std::uint32_t channels = 0;
  std::uint32_t sampleRate = 0;

  friend bool operator==(const PcmFormat&, const PcmFormat&) = default;
};

// What a playback device plays. It is called on the device's own thread.
class PlaybackSource {
 public:
  // `output` holds silence, and has room for exactly `frameCount` frames.
  virtual void OnPlaybackData(std::span<std::uint8_t> output, std::uint32_t frameCount) noexcept = 0;

  // The device has stopped, by itself or because it is being destroyed. Not every driver says so.
  virtual void OnPlaybackStopped() noexcept = 0;

 protected:
  ~PlaybackSource() = default;
};

// Its source is not called once the destructor has returned.
class PlaybackDevice {
 public:
  virtual ~PlaybackDevice() = default;

  virtual Result<> Start() = 0;
  virtual bool IsRunning() const = 0;
};

// Sound devices and playback. The code of a failure is an ma_result. Any thread may use it.
class AudioLibrary {
 public:
  virtual ~AudioLibrary() = default;

  virtual Result<std::unique_ptr<AudioContext>> OpenContext() = 0;

  // The id is that of a device with an endpoint id; without one, the output that is the system's default now. The
  // source must outlive the device.
  virtual Result<std::unique_ptr<PlaybackDevice>> OpenPlayback(const std::optional<AudioDeviceId>& id,
                                                               const PcmFormat& format, PlaybackSource& source) = 0;
};

}  // namespace zelmar::platform
