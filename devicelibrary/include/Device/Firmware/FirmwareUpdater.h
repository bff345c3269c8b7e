#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Device/File/TransferAgent.h"
#include "Device/Firmware/LoadRequest.h"
#include "Device/State/AgentSession.h"
#include "Device/State/BackgroundTasks.h"
#include "Device/State/ConnectionSet.h"
#include "Device/State/DeviceEvents.h"
#include "Device/State/DeviceState.h"
#include "Device/State/Feature.h"
#include "Device/State/FirmwareUpdateState.h"
#include "Utilities/Job.h"

namespace zelmar::device::firmware {

class LoadAgent;
class Operation;

// Lets one load, resume or reset at a time have the device, and follows it through the device's disappearances and
// returns. Any thread may call it.
class FirmwareUpdater final : public Feature, public Resetter {
 public:
  FirmwareUpdater(const command::CommandRegistry& registry, DeviceState& state, FirmwareUpdateState& update,
                  const ConnectionSet& connections, const AgentSession& session, DeviceEvents& events,
                  BackgroundTasks& tasks, file::TransferAgent& transferAgent);
  ~FirmwareUpdater() override;

  // Claims the device at once, and returns the load, which blocks until its final event. Shutdown waits until the job
  // has run or has been dropped. If the device cannot be had, only the request's listener is told, at once, and the job
  // is empty.
  [[nodiscard]] utilities::Job PrepareFirmwareLoad(LoadRequest request);

  // Does not wait. It has no effect while a bar copies its image, nor once a camera has begun to receive one.
  void CancelFirmwareLoad();

  LoadEvent GetFirmwareLoadStatus() const;

  void ResetDevice() override;

  void OnStart(bool cleanMedia) override;
  void OnStarted() override;
  void OnConnectionsChanged() override;
  void OnDisconnected(bool updateInterrupted) override;
  void OnReconnected() override;
  void OnShutdown() override;
  void Join() override;

 private:
  class Turn;
  using OperationPtr = std::shared_ptr<Operation>;
  enum class Precedence { Yield, TakeOver };

  // Null when the device cannot be had.
  std::unique_ptr<Turn> Claim(Precedence precedence, LoadListener listener = {});

  OperationPtr Current() const;
  OperationPtr FindInterrupted() const;
  void ResumePendingUpdate();
  void ResumeInterruptedFirmwareLoad(Operation& interrupted);
  LoadEvent MakeRefusal(std::string message) const;

  DeviceState& state_;
  FirmwareUpdateState& update_;
  const ConnectionSet& connections_;
  const AgentSession& session_;
  DeviceEvents& events_;
  BackgroundTasks& tasks_;
  const std::unique_ptr<LoadAgent> agent_;

  OperationPtr returning_;  // What had the device when it started after a reset. Used by the feature calls only.

  mutable std::mutex mutex_;  // Guards the members below, and keeps them in step with the claim on update_.
  std::condition_variable turnEnded_;
  OperationPtr current_;              // The one that has the device, which may outlast its thread.
  std::vector<OperationPtr> active_;  // Those that a thread is at work on.
};

}  // namespace zelmar::device::firmware
