#pragma once

#include "Device/Command/Response.h"
#include "Device/State/AgentSession.h"
#include "Device/State/BackgroundTasks.h"
#include "Device/State/DeviceState.h"

namespace zelmar::device {

// Puts groups of audio settings back to fixed values. A write that fails does not stop the rest: the response is always
// "Success", and its text is a JSON array that tells how each one went.
class SettingsReset {
 public:
  SettingsReset(const DeviceState& state, const AgentSession& session, const BackgroundTasks& tasks)
      : state_(state), session_(session), tasks_(tasks) {}

  command::ResponsePtr ResetAudioSettings() const;

  // The settings that have to be written again after a configuration or factory reset.
  command::ResponsePtr PostConfigResetSettingsCleanUp() const;

 private:
  const DeviceState& state_;
  const AgentSession& session_;
  const BackgroundTasks& tasks_;
};

}  // namespace zelmar::device
