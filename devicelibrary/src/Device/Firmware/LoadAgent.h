#pragma once

#include <memory>

#include "Device/Command/Invoker.h"
#include "Device/File/TransferAgent.h"
#include "Device/Firmware/BlockLoader.h"
#include "Device/Firmware/LoadRequest.h"
#include "Device/Firmware/MotifSwitch.h"
#include "Device/Firmware/Operation.h"
#include "Device/State/AgentSession.h"
#include "Device/State/BackgroundTasks.h"
#include "Device/State/ConnectionSet.h"
#include "Device/State/DeviceState.h"

namespace zelmar::device::firmware {

// Holds a device's firmware channels, and carries an operation out by the path that suits the product and the channel.
// Any thread may use it. Each procedure blocks, and has given the operation's final event when it returns.
class LoadAgent : public protocol::Invoker {
 public:
  LoadAgent(const command::CommandRegistry& registry, DeviceState& state, const AgentSession& session,
            const BackgroundTasks& tasks, file::TransferAgent& transferAgent);

  // Replaces the channels by one of each kind of connection.
  void RegisterChannels(const ConnectionSet& connections);

  // The one on which firmware travels, or null.
  ChannelPtr FindFirmwareChannel() const;

  // Both return false when the link failed or the device left in the middle of a delivery, or the device left in its
  // copy. A QORB5 that goes on running afterwards shows the user's motif again before they return.
  [[nodiscard]] bool LoadFirmware(Operation& operation, const LoadRequest& request);
  [[nodiscard]] bool LoadAndCommitFirmware(Operation& operation, const LoadRequest& request);

  void ResumeFirmwareLoad(Operation& operation);
  void ResetDevice(Operation& operation);

  // Makes the device forget an unfinished delivery. Gives no final event.
  void SendCancel(Operation& operation);

  MotifSwitch& Motif() { return motif_; }

 private:
  bool Deliver(Operation& operation, const LoadRequest& request);
  bool DeliverByBlocks(Operation& operation, const LoadRequest& request);
  void RestoreMotifUnlessRestarting(const Operation& operation, bool usable);
  bool UsesFileTransfer(const Operation& operation) const;
  LoadResult LoadAsFile(Operation& operation, const LoadRequest& request);
  LoadResult Commit(Operation& operation, BlockLoader& loader, const LoadRequest& request);

  // Null when the product or the operation's channel has no block path.
  std::unique_ptr<BlockLoader> MakeLoader(Operation& operation) const;

  DeviceState& state_;
  const AgentSession& session_;
  const BackgroundTasks& tasks_;
  file::TransferAgent& transferAgent_;
  MotifSwitch motif_;
};

}  // namespace zelmar::device::firmware
