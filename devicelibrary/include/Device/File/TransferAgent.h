#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Device/Command/Invoker.h"
#include "Device/Command/Sequence.h"
#include "Device/File/FileCatalogue.h"
#include "Device/File/FileOperations.h"
#include "Device/File/TransferWatcher.h"
#include "Utilities/Bytes.h"

namespace zelmar::device::file {

// A file that moves by block transfer.
struct UcpFile {
  FileId id = ucp_file::Named;
  std::string name{};  // Of a named file.
  bool chip1 = false;  // A named file lies on the hub's second chip.
};

struct UcpTransferOptions {
  bool preAbort = false;  // First end any transfer that has been left open on the device.
  TransferWatcher watcher{};
};

// The numbers that run on from one block transfer to the next.
struct UcpCounters {
  std::uint8_t sequence = command::UcpSequences.min;
  std::uint16_t transferId = 0;
};

bool HasUniconnectChannel(const protocol::Invoker& agent);

// Moves whole files to and from one device. Any thread may call it; each call blocks until it has its response, which
// is never null, and none throws.
//
// A transfer is one job of the worker, so transfers never mix, and each keeps the channel on which it began. Shutdown
// cancels a long one, which still takes its leave of the device.
class TransferAgent : public protocol::Invoker {
 public:
  TransferAgent(const command::CommandRegistry& registry, FirmwarePtr firmware);

  // For a device that has started anew: its next block transfer is numbered like a first one.
  void Restart(FirmwarePtr firmware);

  // For other work that must take its turn with the transfers. It may call the agent.
  using Invoker::RunOnWorker;

  // Classic transfers, on the "file-transfer" channel.

  // Runs the steps, and answers with the result that they leave.
  command::ResponsePtr RunSequence(const FileTarget& target, const TransferWatcher& watcher,
                                   const std::function<void(FileOperations&)>& steps);

  // The contents are the response's text.
  command::ResponsePtr ReadFile(FileId fileId);

  // Reports the percentage of the blocks written. A canceled write has the code of "ErrorTransferCanceled".
  command::ResponsePtr WriteFile(FileId fileId, utilities::ByteView contents, const TransferWatcher& watcher = {});

  command::ResponsePtr DeleteFile(FileId fileId);

  // Block transfers, on the "uniconnect" channel. A canceled one ends with "ErrorUCPBTTransferAborted".

  command::ResponsePtr WriteFileUcp(const UcpFile& file, std::shared_ptr<const utilities::Bytes> contents,
                                    const UcpTransferOptions& options = {});

  // The contents are the response's data.
  command::ResponsePtr ReadFileUcp(const UcpFile& file, const UcpTransferOptions& options = {});

 private:
  command::ResponsePtr RunOnUniconnect(const std::function<command::ResponsePtr(command::CommandArgs)>& transfer);

  UcpCounters counters_;  // The worker's own.
  std::atomic<bool> restarted_ = false;
};

}  // namespace zelmar::device::file
