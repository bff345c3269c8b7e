#include "addon/Emitters/PlaybackEmitter.h"

#include <chrono>

#include "Device/Audio/PlaybackPhase.h"
#include "Platform/Clock.h"
#include "Utilities/ScopeExit.h"

namespace zelmar::addon {
namespace {

using device::audio::PlaybackEvent;

// Gives the application time to attach its listeners.
constexpr std::chrono::milliseconds PauseBeforeRefusal{20};

constexpr std::chrono::seconds PauseAfterEnd{1};

}  // namespace

void PlaybackEmitter::Begin(const Napi::CallbackInfo& info, std::string_view resourcePrefix,
                            const std::function<void(Device&)>& start) {
  Open(info, resourcePrefix);
  Device& device = GetDevice();
  if (device.IsAudioEventUnderway()) {
    RefuseSoon();
    return;
  }
  Listen<PlaybackEvent>(device.Events().playback, std::bind_front(&PlaybackEmitter::Relay, this));
  following_ = true;
  start(device);
}

void PlaybackEmitter::Relay(Napi::Env env, const PlaybackEvent& event) {
  if (!device::audio::IsFinal(event)) {
    EmitData(env, event, progress_);
    return;
  }
  following_ = false;
  const utilities::ScopeExit close([this] { Close(); });
  EmitData(env, event, progress_);
  platform::Sleep(PauseAfterEnd);
}

void PlaybackEmitter::RefuseSoon() {
  refuser_ = std::jthread([this] {
    platform::Sleep(PauseBeforeRefusal);
    Post([this](Napi::Env env) {
      const utilities::ScopeExit close([this] { Close(); });
      EmitData(env, device::audio::FailureEvent(device::audio::AlreadyUnderway), Progress::Omitted);
    });
  });
}

void PlaybackEmitter::EmitData(Napi::Env env, const PlaybackEvent& event, Progress progress) {
  const Napi::Object payload = Napi::Object::New(env);
  payload.Set("message", event.message);
  payload.Set("phase", event.phase);
  if (progress == Progress::Reported) {
    payload.Set("progress", event.percent);
  }
  Emit("data", payload);
}

}  // namespace zelmar::addon
