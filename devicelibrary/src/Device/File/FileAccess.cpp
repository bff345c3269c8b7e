#include "Device/File/FileAccess.h"

#include <chrono>

#include "Device/File/FileStore.h"
#include "Device/State/ChannelSelection.h"
#include "Protocol/Channel/Uvc.h"
#include "Protocol/Mock/Mock.h"
#include "Protocol/Packet/FileTransferPacket.h"

namespace zelmar::device::file {
namespace {

using namespace std::chrono_literals;
using command::MakeResponse;
using command::ResponsePtr;
using network::physical::ConnectionType;
using network::transport::ChannelType;
using protocol::Invoker;
namespace names = protocol::channel::names;

constexpr char TransferBusyMessage[] = "Another file transfer is in progress. Retry later";

void TakeUpUsbChannels(const protocol::connection::Facade& connection, Invoker::ChannelMap& channels) {
  if (const auto classic = TakeUpChannelAs(connection, names::FirmwareFile, names::FileTransfer)) {
    channels["hid"] = classic;
  }
  const auto ucp = TakeUpChannel(connection, names::UniConnect);
  if (ucp != nullptr && ucp->GetTransportType() == ChannelType::Hid) {
    channels["hid-ucp"] = ucp;
  }
  const auto bulk = TakeUpChannelAs(connection, names::BulkTransfer, names::Loopback);
  if (bulk != nullptr && bulk->GetTransportType() == ChannelType::Bulk) {
    channels["bulk"] = bulk;
  }
}

// Any other link carries one kind of transfer, the classic one if it can.
void TakeUpOneChannel(const protocol::connection::Facade& connection, Invoker::ChannelMap& channels) {
  Invoker::ChannelPtr channel = TakeUpChannelAs(connection, names::FirmwareFile, names::FileTransfer);
  if (channel == nullptr) {
    channel = TakeUpChannel(connection, names::UniConnect);
  }
  if (channel != nullptr) {
    channels[ProtocolOf(*channel)] = channel;
  }
}

// The code is that of a device that does not answer yet.
ResponsePtr MakeStillStartingResponse(const char* status, const char* message) {
  ResponsePtr response = MakeResponse(status, message);
  response->code = protocol::file_transfer::status::NoReply;
  return response;
}

}  // namespace

FileAccess::FileAccess(const command::CommandRegistry& registry, DeviceState& state, const FirmwareUpdateState& update,
                       const ConnectionSet& connections, const AgentSession& session)
    : state_(state),
      update_(update),
      connections_(connections),
      session_(session),
      agent_(registry, state.GetFirmware()) {}

ResponsePtr FileAccess::ReadFile(const std::string& category, const std::string& name) {
  if (ResponsePtr refusal = CheckAvailable()) {
    return refusal;
  }
  if (!AreBarsInitialized()) {
    return MakeStillStartingResponse("ErrorRead", "Still waiting for bars to initialize.");
  }
  if (!IsSimulated() && !IsTransferFree()) {
    return MakeResponse("ErrorTransfer", TransferBusyMessage);
  }
  return Serve(category, name, &FileStore::Read);
}

ResponsePtr FileAccess::WriteFile(const std::string& category, const std::string& name, const std::string& data) {
  if (ResponsePtr refusal = CheckAvailable()) {
    return refusal;
  }
  if (!AreBarsInitialized()) {
    return MakeStillStartingResponse("ErrorWrite", "Still waiting for bars to initialize. Try again later.");
  }
  if (!IsTransferFree()) {
    return MakeResponse("ErrorTransfer", TransferBusyMessage);
  }
  return Serve(category, name, [&data](FileStore& store, FileId file) { return store.Write(file, data); });
}

ResponsePtr FileAccess::DeleteFile(const std::string& category, const std::string& name) {
  if (ResponsePtr refusal = CheckAvailable()) {
    return refusal;
  }
  if (!IsTransferFree()) {
    return MakeResponse("ErrorDeleteFile", std::string(TransferBusyMessage) + ".");
  }
  return Serve(category, name, &FileStore::Delete);
}

void FileAccess::OnStart(bool /*cleanMedia*/) {
  agent_.Restart(state_.GetFirmware());
  OnConnectionsChanged();
}

void FileAccess::OnConnectionsChanged() {
  const ConnectionFacadePtr usb = connections_.Find(ConnectionType::Usb);
  Invoker::ChannelMap channels;
  for (const ConnectionFacadePtr& connection : connections_.FirstOfEachKind()) {
    if (connection == usb) {
      TakeUpUsbChannels(*connection, channels);
    } else {
      TakeUpOneChannel(*connection, channels);
    }
  }
  agent_.SetChannels(std::move(channels));
}

void FileAccess::OnShutdown() { agent_.Shutdown(); }

void FileAccess::Join() {
  agent_.Join();
  agent_.SetChannels({});
}

ResponsePtr FileAccess::CheckAvailable() const {
  if (update_.IsRunning()) {
    return MakeResponse("ErrorFirmwareUpdateInProgress",
                        "A firmware update is in progress. File access will be blocked until it completes.");
  }
  return connections_.IsEmpty() ? command::MakeNoConnectionResponse() : nullptr;
}

// Either the device's own clock or ours may show that it has been up for long enough.
bool FileAccess::AreBarsInitialized() const {
  const ProductType product = state_.GetProductType();
  if (product != ProductType::Qorb7 && product != ProductType::Qorb9) {
    return true;
  }
  const std::chrono::seconds startUpTime = product == ProductType::Qorb7 ? 30s : 3s;
  const ResponsePtr upTime = session_.Request("up_time");
  return (upTime->Ok() && std::chrono::seconds(upTime->integer) > startUpTime) ||
         std::chrono::floor<std::chrono::seconds>(platform::Now() - state_.StartTime()) > startUpTime;
}

// Only a firmware delivery keeps the flag. Requests need not, since they wait their turn on the agent's worker.
bool FileAccess::IsTransferFree() {
  if (!state_.TryBeginFileTransfer()) {
    return false;
  }
  state_.SetFileTransferBusy(false);
  return true;
}

bool FileAccess::IsSimulated() const {
  return std::dynamic_pointer_cast<protocol::channel::Mock>(agent_.FindChannel(names::FileTransfer)) != nullptr;
}

ResponsePtr FileAccess::Serve(const std::string& category, const std::string& name, const Job& job) {
  const auto unsupported = [&](const char* message) {
    return MakeResponse("ErrorUnsupportedCommand", message, "file category/name: " + category + " / " + name);
  };
  FileId file = 0;
  try {
    file = ResolveFileId(category, name);
  } catch (const command::UnsupportedCommandException& refusal) {
    return unsupported(refusal.what());
  }
  return agent_.RunOnWorker([&] {
    const std::unique_ptr<FileStore> store = MakeStore();
    const ResponsePtr response = store != nullptr ? job(*store, file) : nullptr;
    return response != nullptr ? response : unsupported("Unsupported file category/name");
  });
}

// Null for a device that has only block transfer.
std::unique_ptr<FileStore> FileAccess::MakeStore() {
  const Invoker::ChannelPtr channel = agent_.FindChannel(names::FileTransfer);
  const Invoker::FirmwarePtr firmware = agent_.GetFirmware();
  if (auto simulated = std::dynamic_pointer_cast<protocol::channel::Mock>(channel)) {
    return MakeSimulatedStore(std::move(simulated), firmware->productType);
  }
  if (auto camera = std::dynamic_pointer_cast<protocol::channel::Uvc>(channel)) {
    return MakeCameraStore(std::move(camera), firmware->version);
  }
  return channel != nullptr ? MakeClassicStore(agent_) : nullptr;
}

}  // namespace zelmar::device::file
