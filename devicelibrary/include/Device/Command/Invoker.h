#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "Device/Command/Command.h"
#include "Device/Command/CommandRegistry.h"
#include "Utilities/Signal.h"
#include "Utilities/TaskQueue.h"

namespace zelmar::protocol {

// The base of a device's agents: its channels by protocol name, and the one worker on which the agent's commands run.
// Any thread may use it. Work on the worker always has a caller waiting for it, and that caller keeps the agent alive.
class Invoker {
 public:
  using ChannelPtr = std::shared_ptr<channel::Facade>;
  using ChannelMap = std::map<std::string, ChannelPtr, std::less<>>;
  using FirmwarePtr = std::shared_ptr<const device::firmware::Firmware>;

  // `protocols` lists the protocol names, the most preferred first. The registry must outlive the invoker.
  Invoker(const device::command::CommandRegistry& registry, FirmwarePtr firmware, std::vector<std::string> protocols);
  virtual ~Invoker() = default;

  // Replaces the channel of that protocol.
  void AddChannel(const std::string& protocol, ChannelPtr channel);

  // Removes the protocol's channel if it bears that name.
  void RemoveChannel(std::string_view protocol, std::string_view channelName);

  // Replaces all channels in one step.
  void SetChannels(ChannelMap channels);

  // The most preferred channel named `kind`, else the most preferred one named `fallbackKind`. Without a list of
  // protocols both are keys of the map instead. When there is none, FindChannel gives null and GetChannel throws
  // MissingChannel.
  ChannelPtr FindChannel(std::string_view kind, std::string_view fallbackKind = {}) const;
  ChannelPtr GetChannel(std::string_view kind, std::string_view fallbackKind = {}) const;

  const std::vector<std::string>& GetProtocols() const { return protocols_; }

  FirmwarePtr GetFirmware() const;
  void SetFirmware(FirmwarePtr firmware);

  // Wakes the agent's long pauses and ends its resends. Work that has not begun is answered with
  // "ErrorNoActiveConnection", now and from here on. It does not wait.
  void Shutdown() { shutdown_->Raise(); }
  bool IsShutDown() const { return shutdown_->IsRaised(); }

  // Shuts down, waits for the work that has begun, and ends the worker, however long the agent itself is kept.
  void Join();

 protected:
  const device::command::CommandRegistry& Registry() const { return registry_; }

  // The arguments that every command on that channel needs.
  device::command::CommandArgs MakeArgs(ChannelPtr channel) const;

  // Run on the worker, and wait for the response. What the work throws becomes "ErrorUnknown".
  device::command::ResponsePtr RunOnWorker(const std::function<device::command::ResponsePtr()>& work);
  device::command::ResponsePtr Run(device::command::Command& command);

 private:
  ChannelPtr FindLocked(std::string_view kind) const;

  const device::command::CommandRegistry& registry_;
  const std::vector<std::string> protocols_;
  const std::shared_ptr<utilities::Signal> shutdown_ = std::make_shared<utilities::Signal>();

  mutable std::mutex mutex_;  // Guards the next two.
  FirmwarePtr firmware_;
  ChannelMap channels_;

  utilities::TaskQueue queue_;  // Last, so that the worker ends first.
};

}  // namespace zelmar::protocol
