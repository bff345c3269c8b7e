#include "Device/Firmware/FileDelivery.h"

#include "Device/Firmware/PackageHeader.h"
#include "Utilities/ScopeExit.h"

namespace zelmar::device::firmware {

LoadResult TransferFirmwarePayload(Operation& operation, DeviceState& state, file::TransferAgent& agent,
                                   const utilities::SharedBytes& image) {
  if (!state.TryBeginFileTransfer()) {
    return {.message = "Another file transfer is in progress. Cannot proceed before the previous one completes."};
  }
  const utilities::ScopeExit release([&state] { state.SetFileTransferBusy(false); });
  if (!IsPackageRecognized(state.GetProductType(), *image)) {
    return {.message = UnrecognizedPackageMessage};
  }
  // The claim may have taken seconds, and a classic write first looks for a cancel after a whole block.
  if (operation.IsCanceled()) {
    return {.message = CanceledMessage};
  }
  operation.Report(0, "starting");

  const file::TransferWatcher watcher{
      .onProgress =
          [&](std::uint8_t percent) { operation.Report(TransferShare * percent / 100, "firmware file transfer"); },
      .isCanceled = [&] { return operation.IsCanceled() || operation.IsDisconnected(); },
  };
  const command::ResponsePtr response =
      file::HasUniconnectChannel(agent)
          ? agent.WriteFileUcp({.id = file::ucp_file::ZfwupFwpk}, image, {.preAbort = true, .watcher = watcher})
          : agent.WriteFile(file::FirmwareUpdateFile, *image, watcher);
  if (response->Ok()) {
    return {.ok = true};
  }
  return {.message = operation.IsCanceled() ? CanceledMessage : "Firmware file transfer failure."};
}

}  // namespace zelmar::device::firmware
