#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>

#include "Device/Audio/AudioDeviceList.h"
#include "Device/ProductType.h"
#include "Device/State/DeviceEvents.h"
#include "Platform/Clock.h"

namespace zelmar::device::audio {

// A device's way to the host's sound system. It plays one clip at a time; any thread may use the rest.
class Agent {
 public:
  static constexpr char DeviceInitializationFailed[] = "Failed to initialize playback device.";

  // A USB device has an endpoint of its own. Without a key, the agent plays on the system's default output.
  explicit Agent(std::optional<EndpointKey> key = std::nullopt) : key_(key) {}

  // Blocks while the clip plays, and returns how it ended. Throws what FindDeviceEndpoint throws.
  PlaybackEvent PlayTestClip();

  // Ends the clip that can be heard now. One that is still being set up is not affected.
  void Cancel();

  // Ends any playback, present or future.
  void Retire();

  // False also when the sound system cannot be asked.
  bool IsDefaultDevice() const;

  // Removes the product's stale media device entries if its playback endpoint is known to be missing.
  void CleanMediaDescriptorsIfNecessary(ProductType product) const;

 private:
  bool LookupDevicePlaybackAudioEndpoint() const;
  bool BeginPlayback();
  void OnPlaybackStopped();
  PlaybackEvent AwaitEnd(const platform::PlaybackDevice& device, platform::Duration length);

  const std::optional<EndpointKey> key_;

  std::mutex mutex_;  // Guards the members below.
  std::condition_variable changed_;
  bool canceled_ = false;
  bool deviceStopped_ = false;
  bool retired_ = false;
};

}  // namespace zelmar::device::audio
