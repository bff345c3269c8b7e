#include "Device/Firmware/LoadAgent.h"

#include <cstdint>
#include <utility>

#include "Device/Firmware/BarLoader.h"
#include "Device/Firmware/CameraLoader.h"
#include "Device/Firmware/FileDelivery.h"
#include "Device/Firmware/UpdateService.h"
#include "Device/State/ChannelSelection.h"
#include "Utilities/Crc16.h"

namespace zelmar::device::firmware {
namespace {

namespace names = protocol::channel::names;

constexpr char UnsupportedMessage[] = "The device cannot load firmware over its present connection.";

bool RunsOn(const Operation& operation, const char* channelName) {
  return operation.Channel() != nullptr && operation.Channel()->GetName() == channelName;
}

// Any one of the three numbers is enough.
bool Qorb9TakesFiles(const Version& version) {
  constexpr Version First{0, 10, 192788};
  return version.major > First.major || version.minor > First.minor || version.build >= First.build;
}

void PublishFirmwareLoadComplete(Operation& operation, const LoadResult& result, bool resetAfterLoad) {
  if (!result.ok) {
    operation.Fail(result.message);
  } else if (resetAfterLoad && operation.ExpectsReturn()) {
    operation.AwaitReturn();
  } else {
    operation.Complete(
        "Firmware payload delivered successfully. Restart the device in order to boot from the new image.");
  }
}

// False when the device left in its copy: the load is made again when it is back, so the device stays claimed for it.
bool IsUsableAfter(const Operation& operation, const LoadResult& result) {
  return result.ok || !operation.IsDisconnected() || operation.RestartImage() == nullptr;
}

}  // namespace

LoadAgent::LoadAgent(const command::CommandRegistry& registry, DeviceState& state, const AgentSession& session,
                     const BackgroundTasks& tasks, file::TransferAgent& transferAgent)
    : Invoker(registry, state.GetFirmware(),
              {"uvc", "hid-ucp", "hid", "udp-ucp", "udp", "mock-ucp", "mock", "spi-ucp", "spi"}),
      state_(state),
      session_(session),
      tasks_(tasks),
      transferAgent_(transferAgent),
      motif_(state, session, tasks) {}

void LoadAgent::RegisterChannels(const ConnectionSet& connections) {
  ChannelMap channels;
  for (const ConnectionFacadePtr& connection : connections.FirstOfEachKind()) {
    ChannelPtr channel = TakeUpChannel(*connection, names::FirmwareLoad);
    if (channel == nullptr) {
      channel = TakeUpChannel(*connection, names::UniConnect);
    }
    if (channel != nullptr) {
      // What a simulated device comes back with after a plain reset.
      channel->SetVersionText(state_.GetFirmwareVersion());
      channels[ProtocolOf(*channel)] = channel;
    }
  }
  SetFirmware(state_.GetFirmware());
  SetChannels(std::move(channels));
}

LoadAgent::ChannelPtr LoadAgent::FindFirmwareChannel() const {
  return FindChannel(names::UniConnect, names::FirmwareLoad);
}

bool LoadAgent::LoadFirmware(Operation& operation, const LoadRequest& request) {
  if (!operation.IsCanceled()) {
    if (IsFirmwareUpdatePending(state_, session_)) {
      ResumeFirmwareLoad(operation);
      return true;
    }
    motif_.PrepareMotifForFirmwareUpdate();
  }
  const bool usable = Deliver(operation, request);
  RestoreMotifUnlessRestarting(operation, usable);
  return usable;
}

bool LoadAgent::LoadAndCommitFirmware(Operation& operation, const LoadRequest& request) {
  const bool usable = DeliverByBlocks(operation, request);
  RestoreMotifUnlessRestarting(operation, usable);
  return usable;
}

bool LoadAgent::Deliver(Operation& operation, const LoadRequest& request) {
  if (operation.IsCanceled()) {
    operation.Fail(CanceledMessage);
    return true;
  }
  if (!UsesFileTransfer(operation)) {
    return DeliverByBlocks(operation, request);
  }
  const LoadResult result = LoadAsFile(operation, request);
  PublishFirmwareLoadComplete(operation, result, request.resetAfterLoad);
  return IsUsableAfter(operation, result);
}

bool LoadAgent::DeliverByBlocks(Operation& operation, const LoadRequest& request) {
  const std::unique_ptr<BlockLoader> loader = MakeLoader(operation);
  if (loader == nullptr) {
    operation.Fail(UnsupportedMessage);
    return true;
  }
  if (const LoadResult delivered = loader->LoadPackage(request.image, request.fullErase); !delivered.ok) {
    // A camera has no delivery to be called off. Any other device is, once it is back, whether its link failed or it
    // left.
    return (!delivered.channelFailure && !operation.IsDisconnected()) ||
           GetFirmware()->productType == ProductType::Visk8;
  }
  const LoadResult committed = Commit(operation, *loader, request);
  PublishFirmwareLoadComplete(operation, committed, request.resetAfterLoad);
  return IsUsableAfter(operation, committed);
}

void LoadAgent::ResumeFirmwareLoad(Operation& operation) {
  UpdateService service(operation, GetFirmware()->productType, session_, TransferShare);
  const LoadResult result = service.Resume();
  if (!result.ok) {
    const LoadEvent last = service.CurrentEvent();
    operation.Report(last.percent, last.state, "Firmware update resume failure: " + last.message);
  }
  PublishFirmwareLoadComplete(operation, result, /*resetAfterLoad=*/true);
}

void LoadAgent::ResetDevice(Operation& operation) {
  bool sent = false;
  if (RunsOn(operation, names::UniConnect)) {
    sent = UpdateService(operation, GetFirmware()->productType, session_, /*basePercent=*/0).PowerReset().ok;
  } else if (const std::unique_ptr<BlockLoader> loader = MakeLoader(operation)) {
    sent = loader->SendReset();
  }
  if (sent) {
    operation.AwaitReturn();
  } else {
    operation.RetractReset();
    operation.Fail(ResetFailedMessage);
  }
}

void LoadAgent::SendCancel(Operation& operation) {
  if (const std::unique_ptr<BlockLoader> loader = MakeLoader(operation)) {
    loader->SendCancel();
  }
}

// A device that restarts shows the user's motif again as it starts. One that is gone, or is being shut down, is left.
void LoadAgent::RestoreMotifUnlessRestarting(const Operation& operation, bool usable) {
  if (usable && !operation.ExpectsReturn() && !operation.IsDisconnected() && !tasks_.IsStopped()) {
    motif_.RestoreSelectedMotif();
  }
}

bool LoadAgent::UsesFileTransfer(const Operation& operation) const {
  if (operation.Channel() == nullptr || IsSimulated(operation.Channel()->GetTransportType())) {
    return false;
  }
  const FirmwarePtr firmware = GetFirmware();
  return firmware->productType == ProductType::VexaHub ||
         (firmware->productType == ProductType::Qorb9 && Qorb9TakesFiles(firmware->version));
}

LoadResult LoadAgent::LoadAsFile(Operation& operation, const LoadRequest& request) {
  const ProductType product = GetFirmware()->productType;
  if (product == ProductType::VexaHub) {
    SendUpdateBegin(session_);
  }
  if (LoadResult sent = TransferFirmwarePayload(operation, state_, transferAgent_, request.image); !sent.ok) {
    return sent;
  }
  if (RunsOn(operation, names::UniConnect)) {
    const std::uint16_t crc = utilities::Crc16(*request.image);
    return UpdateService(operation, product, session_, TransferShare).RunZfwupUpdate(crc, request.resetAfterLoad);
  }
  BarLoader loader(operation, *GetFirmware(), session_);
  loader.TakeDeliveredImage(request.image->size());
  return Commit(operation, loader, request);
}

// A bar that loses its link while it copies may be left without a whole image, so the load is kept to be made again.
LoadResult LoadAgent::Commit(Operation& operation, BlockLoader& loader, const LoadRequest& request) {
  if (GetFirmware()->productType != ProductType::VexaHub && !operation.IsDisconnected()) {
    operation.KeepForRestart(request.image);
  }
  return loader.CommitFirmware(request.resetAfterLoad);
}

std::unique_ptr<BlockLoader> LoadAgent::MakeLoader(Operation& operation) const {
  if (!RunsOn(operation, names::FirmwareLoad)) {
    return nullptr;
  }
  const FirmwarePtr firmware = GetFirmware();
  switch (firmware->productType) {
    case ProductType::Qorb5:
    case ProductType::Qorb7:
    case ProductType::Qorb9:
    case ProductType::VexaHub:
      return std::make_unique<BarLoader>(operation, *firmware, session_);
    case ProductType::Visk8:
      return std::make_unique<CameraLoader>(operation);
    default:
      return nullptr;
  }
}

}  // namespace zelmar::device::firmware
