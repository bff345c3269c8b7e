#pragma once

#include <mutex>
#include <string>

#include "Platform/Audio/AudioLibrary.h"
#include "Platform/Guid.h"

namespace zelmar::device::audio {

// What ties a USB device to the sound endpoints that the system has made for it.
struct EndpointKey {
  platform::Guid containerId{};
};

inline constexpr char MediaDeviceNotFound[] = "Media device not found.";

// Thrown, as a plain integer, when the audio library cannot be started.
inline constexpr int NoAudioContext = 42;

// Whether that endpoint is active and belongs to the device. The calling thread needs COM.
bool IsEndpointOfDevice(const EndpointKey& key, const std::wstring& endpointId);

// The machine's sound devices. They come and go, so every lookup lists them anew. Any thread may use it.
class AudioDeviceList {
 public:
  static AudioDeviceList& Instance();

  // The device's first playback endpoint. Throws UnsupportedCommandException when it has none, and NoAudioContext.
  platform::AudioDeviceId FindDeviceEndpoint(const EndpointKey& key);

  // Whether the system both plays and records through the device by default. Throws NoAudioContext.
  bool IsDefaultDevice(const EndpointKey& key);

 private:
  std::mutex mutex_;  // Held for a whole lookup.
};

}  // namespace zelmar::device::audio
