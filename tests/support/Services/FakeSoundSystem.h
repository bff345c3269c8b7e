#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Platform/Audio/AudioLibrary.h"
#include "Platform/Audio/MediaSystem.h"
#include "Utilities/Bytes.h"

namespace zelmar::test {

// Replaces the audio library and the media system. Without a FakeSoundSystem the machine has a default output and
// nothing else. Playback is real, on the library's silent driver.
void InstallFakeSoundServices();

// What they replaced.
platform::AudioLibrary& SystemAudioLibrary();
platform::MediaSystem& SystemMediaSystem();

struct FakeEndpoint {
  std::wstring id;
  platform::Guid containerId{};
  platform::AudioFlow flow = platform::AudioFlow::Render;
  bool isDefault = false;
};

struct FakeDevnode {
  platform::MediaDevnodeInfo info;
  std::int64_t removalError = 0;
  bool needsReboot = false;
};

struct PlaybackRecord {
  std::wstring endpointId;  // Empty for the default output.
  platform::PcmFormat format;
  utilities::Bytes samples{};
  bool open = true;
};

// The machine's sound hardware. Only one may live at a time. Safe to use from any thread.
class FakeSoundSystem {
 public:
  static constexpr std::int64_t InjectedError = -3;

  // A playback device has started only once it has taken this much, so that even a shortened tone has samples to check.
  static constexpr std::size_t PrerollBytes = 4096;

  FakeSoundSystem();
  ~FakeSoundSystem();

  FakeSoundSystem(const FakeSoundSystem&) = delete;
  FakeSoundSystem& operator=(const FakeSoundSystem&) = delete;

  void AddEndpoint(FakeEndpoint endpoint);
  void AddDevnode(FakeDevnode devnode);

  // Makes the next calls of an operation fail. It is named as in the platform interfaces ("OpenContext", "Start").
  void Fail(const std::string& operation, unsigned times = std::numeric_limits<unsigned>::max());

  // Runs on the starting thread, as the last step of every playback device's start.
  void OnStart(std::function<void()> action);

  // The playback devices that are open stop by themselves, and may or may not say so.
  void StopPlaybacks(bool notify);

  std::vector<PlaybackRecord> Playbacks() const;

  // The instance id of each devnode removed, and "rescan" for each of those, in order.
  std::vector<std::string> Changes() const;
};

}  // namespace zelmar::test
