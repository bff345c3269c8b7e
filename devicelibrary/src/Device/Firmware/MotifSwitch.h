#pragma once

#include <atomic>

#include "Device/State/AgentSession.h"
#include "Device/State/BackgroundTasks.h"
#include "Device/State/DeviceState.h"

namespace zelmar::device::firmware {

// A QORB5 is updated with the "Classic" motif on its display. This keeps the user's choice meanwhile. Other products
// are left alone. Any thread may use it.
class MotifSwitch {
 public:
  MotifSwitch(const DeviceState& state, const AgentSession& session, const BackgroundTasks& tasks)
      : state_(state), session_(session), tasks_(tasks) {}

  void PrepareMotifForFirmwareUpdate();
  void RestoreSelectedMotif();

 private:
  static constexpr int NoMotif = -1;

  const DeviceState& state_;
  const AgentSession& session_;
  const BackgroundTasks& tasks_;
  std::atomic<int> remembered_ = NoMotif;
};

}  // namespace zelmar::device::firmware
