/*
 * Plays a sound clip from memory through miniaudio and reports how playback ended, and can also
 * have a product's stale media entries removed. PlayTestClip sets up the decoder and the device in
 * turn, then blocks in AwaitEnd until the clip's length has passed or a flag cuts it short.
 * Cancel, Retire and the stop notification only set flags under the mutex and wake that wait; the
 * waiting thread alone decides on the event. Lookup failures from the device list leave
 * PlayTestClip as exceptions, while failures to decode, open or start come back as events.
 */
#include "Device/Audio/Agent.h"

#include <miniaudio.h>

#include <chrono>
#include <exception>
#include <functional>
#include <utility>

#include "Device/Audio/MediaDevnodeCleanup.h"
#include "Device/Audio/PlaybackPhase.h"
#include "Device/Audio/TestClip.h"
#include "Platform/Service.h"
#include "Utilities/Logging/TraceAgent.h"

namespace zelmar::device::audio {
namespace {

using utilities::logging::Trace;
using utilities::logging::TraceKind;
using utilities::logging::TraceLevel;

// Decodes a sound file in memory for one playback device.
class ClipSource final : public platform::PlaybackSource {
 public:
  // The decoder reads from `file` without copying it, so those bytes must outlive this object.
  // With no configuration given, it keeps the clip's own format, which Format then hands to the
  // device.
  ClipSource(utilities::ByteView file, std::function<void()> onStopped) : onStopped_(std::move(onStopped)) {
    open_ = ma_decoder_init_memory(file.data(), file.size(), nullptr, &decoder_) == MA_SUCCESS;
    if (open_) {
      ma_decoder_get_length_in_pcm_frames(&decoder_, &frameCount_);
    }
  }

  ~ClipSource() {
    if (open_) {
      ma_decoder_uninit(&decoder_);
    }
  }

  // A copy would release the same decoder twice.
  ClipSource(const ClipSource&) = delete;
  ClipSource& operator=(const ClipSource&) = delete;

  bool IsOpen() const { return open_; }

  platform::PcmFormat Format() const {
    return {.sampleFormat = decoder_.outputFormat,
            .channels = decoder_.outputChannels,
            .sampleRate = decoder_.outputSampleRate};
  }

  std::chrono::milliseconds Length() const {
    // Multiplies before dividing to keep the milliseconds: 72000 frames at 48000 Hz give 72000000
    // / 48000 = 1500 ms. Call it only on an open source, since the rate is the divisor.
    return std::chrono::milliseconds(frameCount_ * 1000 / decoder_.outputSampleRate);
  }

  void OnPlaybackData(std::span<std::uint8_t> output, std::uint32_t frameCount) noexcept override {
    ma_decoder_read_pcm_frames(&decoder_, output.data(), frameCount, nullptr);
  }

  void OnPlaybackStopped() noexcept override { onStopped_(); }

 private:
  const std::function<void()> onStopped_;
  ma_decoder decoder_{};
  ma_uint64 frameCount_ = 0;
  bool open_ = false;
};

PlaybackEvent CanceledEvent() {
  return {.phase = phase::Canceled, .message = "Playback was canceled by an external actor."};
}

const char* Describe(CleanupResult result) {
  switch (result) {
    case CleanupResult::Removed:
      return "media devnode removed ok.";
    case CleanupResult::NotFound:
      return "media devnode not found.";
    case CleanupResult::RebootRequired:
      return "media devnode removed - reboot required.";
    case CleanupResult::AccessDenied:
      return "media devnode access denied - admin mode required.";
    default:
      return "media devnode remove failed.";
  }
}

void CleanMediaDescriptors(ProductType product) {
  Trace(TraceLevel::Info, TraceKind::Base, "   CleanMediaDescriptors ==>");
  const CleanupResult result = QORBMediaDevnodeCleanup(product);
  Trace(TraceLevel::Info, TraceKind::Base, "   <== CleanMediaDescriptors: %s", Describe(result));
}

}  // namespace

PlaybackEvent Agent::PlayTestClip() {
  if (!BeginPlayback()) {
    return CanceledEvent();
  }
  std::optional<platform::AudioDeviceId> endpoint;
  // Without a key the endpoint stays empty, which selects the default output and skips the lookup
  // that may throw.
  if (key_) {
    endpoint = AudioDeviceList::Instance().FindDeviceEndpoint(*key_);
  }

  // Declared before `opened`, so it is destroyed after it: the device holds a reference to this
  // source and may call it until the end.
  ClipSource clip(TestClip(), [this] { OnPlaybackStopped(); });
  if (!clip.IsOpen()) {
    return FailureEvent("Failed to initialize playback decoder memory.");
  }
  const auto opened = platform::Service<platform::AudioLibrary>::Get().OpenPlayback(endpoint, clip.Format(), clip);
  if (!opened.Ok()) {
    return FailureEvent(DeviceInitializationFailed);
  }
  platform::PlaybackDevice& device = **opened;
  if (!device.Start().Ok()) {
    return FailureEvent("Failed to start playback device.");
  }
  return AwaitEnd(device, clip.Length());
}

void Agent::Cancel() {
  const std::lock_guard lock(mutex_);
  canceled_ = true;
  changed_.notify_all();
}

void Agent::Retire() {
  const std::lock_guard lock(mutex_);
  retired_ = true;
  changed_.notify_all();
}

bool Agent::IsDefaultDevice() const {
  try {
    return AudioDeviceList::Instance().IsDefaultDevice(key_.value_or(EndpointKey{}));
  } catch (int /*NoAudioContext*/) {
    return false;
  }
}

void Agent::CleanMediaDescriptorsIfNecessary(ProductType product) const {
  Trace(TraceLevel::Info, TraceKind::Base, "CleanMediaDescriptorsIfNecessary ==>");
  try {
    if (LookupDevicePlaybackAudioEndpoint()) {
      Trace(TraceLevel::Info, TraceKind::Base, "   LookupDevicePlaybackAudioEndpoint succeeded.");
    } else {
      CleanMediaDescriptors(product);
    }
  } catch (int /*NoAudioContext*/) {
    // The endpoint may well be there, and a removal cannot be undone.
  }
  Trace(TraceLevel::Info, TraceKind::Base, "<== CleanMediaDescriptorsIfNecessary");
}

// Turns only standard exceptions into false. The integer NoAudioContext passes through to
// CleanMediaDescriptorsIfNecessary, which then removes nothing.
bool Agent::LookupDevicePlaybackAudioEndpoint() const {
  try {
    AudioDeviceList::Instance().FindDeviceEndpoint(key_.value_or(EndpointKey{}));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool Agent::BeginPlayback() {
  const std::lock_guard lock(mutex_);
  // Cleared before the device is opened, so a stop left over from the last clip cannot end this
  // one, while a stop during set-up still counts.
  deviceStopped_ = false;
  return !retired_;
}

void Agent::OnPlaybackStopped() {
  const std::lock_guard lock(mutex_);
  deviceStopped_ = true;
  changed_.notify_all();
}

PlaybackEvent Agent::AwaitEnd(const platform::PlaybackDevice& device, platform::Duration length) {
  std::unique_lock lock(mutex_);
  // Drops a cancellation made before this point, but not a retirement, which is permanent.
  canceled_ = false;
  platform::PauseUnless(changed_, lock, length, [this] { return canceled_ || retired_ || deviceStopped_; });
  // Tested first, so a clip that was both canceled and stopped is reported as canceled. If a 1500
  // ms clip is canceled after 400 ms, the wait ends there and this branch returns.
  if (canceled_ || retired_) {
    return CanceledEvent();
  }
  // A device that is unplugged may stop without a word.
  if (deviceStopped_ || !device.IsRunning()) {
    return FailureEvent(MediaDeviceNotFound);
  }
  return {.phase = phase::Complete, .message = "Reached end of playback."};
}

}  // namespace zelmar::device::audio
