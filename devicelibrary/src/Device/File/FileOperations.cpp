#include "Device/File/FileOperations.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "Device/File/ClassicCommands.h"
#include "Protocol/Packet/FileTransferPacket.h"

namespace zelmar::device::file {
namespace {

using command::ResponsePtr;
namespace status = protocol::file_transfer::status;

constexpr int MaxRuns = 6;

bool IsIdle(const command::Response& response) { return response.message == "Idle"; }

}  // namespace

FileOperations::FileOperations(const command::CommandRegistry& registry, command::CommandArgs args,
                               const FileTarget& target, TransferWatcher watcher)
    : registry_(registry), args_(std::move(args)), watcher_(std::move(watcher)), target_(target) {
  SetResult("Success", "Success");
}

bool FileOperations::OpenFileForRead() { return Open(commands::OpenForRead, "Failed to open file for read."); }

bool FileOperations::OpenFileForWrite() { return Open(commands::OpenForWrite, "Failed to open file for write."); }

bool FileOperations::Open(std::string_view name, std::string failureMessage) {
  if (Record(*Invoke(name), std::move(failureMessage))) {
    bytesDone_ = 0;
    AddProgressStep();
    return true;
  }
  // A device that is busy or silent has not begun a transfer of ours.
  if (result_.code != status::Busy && result_.code != status::NoReply) {
    CancelFileTransfer();
  }
  return false;
}

bool FileOperations::ReadPayload(std::uint64_t size) {
  const ResponsePtr response = InvokeWithData(commands::ReadPayload, {.fileId = target_.fileId, .readSize = size});
  if (!Record(*response, "Failed to read file contents.")) {
    CancelFileTransfer();
    return false;
  }
  result_.payload = std::move(response->payload);
  result_.text = utilities::AsText(result_.payload);
  result_.integer = response->integer;
  if (target_.totalSize != 0) {
    MoveProgressTo(ShareOfTotal(100) * target_.scale.span / 100);
    watcher_.Report(target_.scale.current);
  }
  return true;
}

bool FileOperations::WritePayload(utilities::ByteView data) {
  return Write(data, [this](std::uint8_t percent) {
    if (MoveProgressTo(ShareOfTotal(percent) * target_.scale.span / 100)) {
      watcher_.Report(target_.scale.current);
    }
  });
}

bool FileOperations::WritePayloadWithProgress(utilities::ByteView data) {
  return Write(data, [this](std::uint8_t percent) {
    if (MoveProgressTo(ShareOfTotal(percent))) {
      watcher_.Report(percent);
    }
  });
}

bool FileOperations::Write(utilities::ByteView data, const std::function<void(std::uint8_t)>& reportProgress) {
  const bool sized = target_.totalSize != 0;
  if (sized) {
    data = data.first(std::min<std::uint64_t>(data.size(), target_.totalSize - bytesDone_));
  }
  if (data.empty()) {
    SetResult("ErrorWritePastEndOfFile", "The current operation writes past the end of file.");
    return false;
  }

  const auto onBlockWritten = [&](std::uint8_t percent) {
    if (sized) {
      reportProgress(percent);
    }
    // Shutdown does not throw away a file that has already arrived.
    return watcher_.IsCanceled() || (percent < 100 && args_.IsShuttingDown());
  };
  bytesDone_ += data.size();
  const ResponsePtr response = InvokeWithData(
      commands::WritePayload, {.fileId = target_.fileId, .contents = data, .onBlockWritten = onBlockWritten});
  if (!Record(*response, "Failed to write file contents.")) {
    CancelFileTransfer();
    bytesDone_ -= data.size();
    return false;
  }
  return true;
}

bool FileOperations::CloseFile() {
  if (!Record(*Invoke(commands::Close), "Failed to close file.")) {
    CancelFileTransfer();
    return false;
  }
  AddProgressStep();
  if (bytesDone_ < target_.totalSize) {
    SetResult("ErrorStreamWriteIncomplete", "Insufficient number of bytes sent.");
    return false;
  }
  return true;
}

bool FileOperations::DeleteFile() {
  if (!RequestFileTransferStatus()) {
    SetResult("ErrorDeleteFile", "Another file transfer is in progress. Retry later.");
    return false;
  }
  const ResponsePtr response = Invoke(commands::Delete);
  if (response->code == status::NothingToDelete) {
    response->code = command::SuccessCode;
  }
  return Record(*response, "Failed to delete file.");
}

bool FileOperations::RequestFileTransferStatus() { return IsIdle(*Invoke(commands::TransferStatus)); }

bool FileOperations::CancelFileTransfer() { return IsIdle(*Invoke(commands::Cancel)); }

ResponsePtr FileOperations::Invoke(std::string_view name) { return InvokeWithData(name, {.fileId = target_.fileId}); }

ResponsePtr FileOperations::InvokeWithData(std::string_view name, const Parameters& parameters) {
  command::CommandArgs args = args_;
  args.parameters = parameters;
  for (int run = 1;; ++run) {
    std::unique_ptr<command::Command> request;
    try {
      request = registry_.Create(name, args);
    } catch (...) {
      return command::MakeRefusalResponse(name);
    }
    ResponsePtr response = request->Execute();
    if (response->Ok() || run == MaxRuns || args_.IsShuttingDown() ||
        !dynamic_cast<Command&>(*request).IsRepeatable()) {
      return response;
    }
    if (response->failed) {
      request->Pause(std::chrono::milliseconds(response->retryWaitMs));
    }
  }
}

// A command names its failure in its message, and carries the device's status as its code.
bool FileOperations::Record(const command::Response& response, std::string failureMessage) {
  if (response.Ok()) {
    SetResult("Success", "Success");
    return true;
  }
  SetResult(response.message, std::move(failureMessage));
  if (response.code != 0) {
    result_.code = response.code;
  }
  return false;
}

void FileOperations::SetResult(std::string_view status, std::string message) {
  result_.SetStatus(status);
  result_.message = std::move(message);
}

// What a percentage of the bytes written so far comes to, as a percentage of the whole file.
std::uint64_t FileOperations::ShareOfTotal(std::uint8_t percent) const {
  return percent * bytesDone_ / target_.totalSize;
}

// Returns whether that is a rise.
bool FileOperations::MoveProgressTo(std::uint64_t current) {
  const std::uint8_t previous = std::exchange(target_.scale.current, static_cast<std::uint8_t>(current));
  return target_.scale.current > previous;
}

void FileOperations::AddProgressStep() {
  if (MoveProgressTo(std::uint64_t{target_.scale.current} + target_.scale.step)) {
    watcher_.Report(target_.scale.current);
  }
}

}  // namespace zelmar::device::file
