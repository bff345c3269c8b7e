#pragma once

#include <condition_variable>
#include <mutex>

#include "Device/Audio/Outcome.h"
#include "Device/State/AgentSession.h"
#include "Device/State/BackgroundTasks.h"
#include "Device/State/DeviceEvents.h"
#include "Device/State/DeviceState.h"

namespace zelmar::device::audio {

// A bar keeps the dynamic boost off that its calibration has switched off, unless it is told otherwise. So a shutdown
// keeps the device's configuration agent for a moment, while the calibration tells it. Any thread may use it.
class BoostRestoreWait {
 public:
  // The calibration is about to switch the boost off. False, and nothing owed, once the shutdown has begun.
  [[nodiscard]] bool Owe();
  void Settle();

  // Refuses what is owed from now on, and tells whether something is owed already.
  bool Close();

  // Waits up to a second for what is owed.
  void AwaitSettled();

 private:
  std::mutex mutex_;  // Guards the members below.
  std::condition_variable settled_;
  bool owed_ = false;
  bool closed_ = false;
};

// The device calibrates by itself. This starts it and follows it, as closely as the product allows.
class FastCalibration {
 public:
  FastCalibration(const DeviceState& state, const AgentSession& session, DeviceEvents& events,
                  const BackgroundTasks& tasks, BoostRestoreWait& boostRestore)
      : state_(state), session_(session), events_(events), tasks_(tasks), boostRestore_(boostRestore) {}

  // Publishes the progress, and blocks until the calibration has ended or the device is shut down.
  Outcome Run();

 private:
  Outcome FollowHub();
  Outcome FollowBar();
  Outcome RunRamp();

  // False when the shutdown cut it short.
  bool FollowBarStatus();
  bool IsBarCalibrating() const;
  bool AwaitNextCycle() const;
  void PublishProgress(unsigned cycle, unsigned cycles);

  const DeviceState& state_;
  const AgentSession& session_;
  DeviceEvents& events_;
  const BackgroundTasks& tasks_;
  BoostRestoreWait& boostRestore_;
};

}  // namespace zelmar::device::audio
