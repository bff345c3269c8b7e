#pragma once

#include <memory>
#include <mutex>

#include "Device/State/AgentSession.h"
#include "Device/State/BackgroundTasks.h"
#include "Device/State/DeviceEvents.h"
#include "Utilities/PeriodicTask.h"

namespace zelmar::device {

// Publishes the level of the voice-amplification microphone as the status event "VamMicRMS". It runs on through
// restarts of the device. Any thread may use it.
class MicrophoneLevelMonitor {
 public:
  MicrophoneLevelMonitor(const AgentSession& session, DeviceEvents& events, const BackgroundTasks& tasks)
      : session_(session), events_(events), tasks_(tasks) {}

  // False when the level cannot be read. A monitor that is already running then goes on.
  bool Start();
  void Stop() { Install(nullptr); }

 private:
  bool IsLevelReadable() const;
  void PollVamMicRms();
  void Install(std::unique_ptr<utilities::PeriodicTask> poller);

  const AgentSession& session_;
  DeviceEvents& events_;
  const BackgroundTasks& tasks_;

  std::mutex mutex_;  // Guards poller_.
  std::unique_ptr<utilities::PeriodicTask> poller_;
};

}  // namespace zelmar::device
