#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Device/File/TransferAgent.h"
#include "Device/State/AgentSession.h"
#include "Device/State/ConnectionSet.h"
#include "Device/State/DeviceState.h"
#include "Device/State/Feature.h"
#include "Device/State/FirmwareUpdateState.h"

namespace zelmar::device::file {

class FileStore;

// A device's files by category and name, wherever its kind keeps them. Any thread may call it. Requests are served in
// turn; each blocks until it has its response, which is never null.
class FileAccess final : public Feature {
 public:
  FileAccess(const command::CommandRegistry& registry, DeviceState& state, const FirmwareUpdateState& update,
             const ConnectionSet& connections, const AgentSession& session);

  // The contents are the response's text.
  command::ResponsePtr ReadFile(const std::string& category, const std::string& name);
  command::ResponsePtr WriteFile(const std::string& category, const std::string& name, const std::string& data);
  command::ResponsePtr DeleteFile(const std::string& category, const std::string& name);

  // The same agent for the device's whole life. Each start gives it the new channels and firmware record.
  TransferAgent& Agent() { return agent_; }

  void OnStart(bool cleanMedia) override;
  void OnConnectionsChanged() override;
  void OnShutdown() override;
  void Join() override;

 private:
  using Job = std::function<command::ResponsePtr(FileStore&, FileId)>;

  // Null unless the state of the device forbids a request.
  command::ResponsePtr CheckAvailable() const;
  bool AreBarsInitialized() const;
  bool IsTransferFree();
  bool IsSimulated() const;
  command::ResponsePtr Serve(const std::string& category, const std::string& name, const Job& job);
  std::unique_ptr<FileStore> MakeStore();

  DeviceState& state_;
  const FirmwareUpdateState& update_;
  const ConnectionSet& connections_;
  const AgentSession& session_;
  TransferAgent agent_;
};

}  // namespace zelmar::device::file
