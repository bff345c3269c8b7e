#pragma once

#include "Device/Audio/Outcome.h"
#include "Device/State/AgentSession.h"
#include "Device/State/BackgroundTasks.h"
#include "Device/State/DeviceEvents.h"
#include "Device/State/DeviceState.h"

namespace zelmar::device::audio {

// The device calibrates by itself. This starts it and follows it, as closely as the product allows.
class FastCalibration {
 public:
  FastCalibration(const DeviceState& state, const AgentSession& session, DeviceEvents& events,
                  const BackgroundTasks& tasks)
      : state_(state), session_(session), events_(events), tasks_(tasks) {}

  // Publishes the progress, and blocks until the calibration has ended or the device is shut down.
  Outcome Run();

 private:
  Outcome FollowHub();
  Outcome FollowBar();
  Outcome RunRamp();

  bool IsBarCalibrating() const;
  bool AwaitNextCycle() const;
  void PublishProgress(unsigned cycle, unsigned cycles);

  const DeviceState& state_;
  const AgentSession& session_;
  DeviceEvents& events_;
  const BackgroundTasks& tasks_;
};

}  // namespace zelmar::device::audio
