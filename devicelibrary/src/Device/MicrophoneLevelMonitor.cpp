#include "Device/MicrophoneLevelMonitor.h"

#include <chrono>
#include <cstdint>

namespace zelmar::device {

namespace {

constexpr char LevelProperty[] = "voice_amp_rms_level";
constexpr std::chrono::milliseconds Period{200};
constexpr int ProbeAttempts = 6;
constexpr std::chrono::milliseconds PauseAfterFailedProbe{100};

}  // namespace

bool MicrophoneLevelMonitor::Start() {
  if (!IsLevelReadable()) {
    return false;
  }
  Install(std::make_unique<utilities::PeriodicTask>([this] { PollVamMicRms(); }, Period));
  return true;
}

bool MicrophoneLevelMonitor::IsLevelReadable() const {
  for (int attempt = 0; attempt < ProbeAttempts; ++attempt) {
    const command::ResponsePtr response = session_.Request(LevelProperty);
    if (response->Ok()) {
      return true;
    }
    if (!tasks_.Pause(PauseAfterFailedProbe) || response->code == command::StatusCode("ErrorUnsupportedCommand")) {
      break;
    }
  }
  return false;
}

void MicrophoneLevelMonitor::PollVamMicRms() {
  const command::ResponsePtr response = session_.Request(LevelProperty);
  if (response->Ok()) {
    events_.status.Publish({"VamMicRMS", static_cast<std::uint32_t>(response->integer)});
  }
}

// The old poller ends outside the lock, since a listener on its thread may be calling Stop.
void MicrophoneLevelMonitor::Install(std::unique_ptr<utilities::PeriodicTask> poller) {
  {
    const std::lock_guard lock(mutex_);
    poller_.swap(poller);
  }
  poller.reset();
}

}  // namespace zelmar::device
