#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Device/Command/CommandRegistry.h"
#include "Device/File/FileCatalogue.h"
#include "Device/File/TransferWatcher.h"
#include "Utilities/Bytes.h"

namespace zelmar::device::file {

struct Parameters;

// Maps a transfer onto its caller's range of progress.
struct ProgressScale {
  std::uint8_t current = 0;
  std::uint8_t step = 0;  // What opening the file adds, and closing it.
  std::uint8_t span = 0;  // What the contents cover.
};

struct FileTarget {
  FileId fileId = 0;
  std::uint64_t totalSize = 0;  // 0 when it is unknown: sizes are then not checked, and contents report no progress.
  ProgressScale scale{};
};

// The steps of one classic transfer, made by TransferAgent::RunSequence. Each step sends its command until it succeeds,
// six times at most, and leaves its outcome in Result. A step that fails also ends the transfer on the device.
class FileOperations {
 public:
  FileOperations(const command::CommandRegistry& registry, command::CommandArgs args, const FileTarget& target,
                 TransferWatcher watcher);

  bool OpenFileForRead();
  bool OpenFileForWrite();

  // Reads `size` bytes, or with 0 all that is left. They become the result's payload and text, and its integer is 1 if
  // the file has ended.
  bool ReadPayload(std::uint64_t size = 0);

  // Both write as much as fits in the total size. The first reports on the target's scale, the second from 0 to 100.
  bool WritePayload(utilities::ByteView data);
  bool WritePayloadWithProgress(utilities::ByteView data);

  // Fails also when less than the total size has been written.
  bool CloseFile();

  bool DeleteFile();

  // Both tell whether the device is idle, and leave the result alone.
  bool RequestFileTransferStatus();
  bool CancelFileTransfer();

  // Of a refusal by the device, the code is the device's own status.
  const command::Response& Result() const { return result_; }

 private:
  bool Open(std::string_view name, std::string failureMessage);
  bool Write(utilities::ByteView data, const std::function<void(std::uint8_t)>& reportProgress);
  command::ResponsePtr Invoke(std::string_view name);
  command::ResponsePtr InvokeWithData(std::string_view name, const Parameters& parameters);

  bool Record(const command::Response& response, std::string failureMessage);
  void SetResult(std::string_view status, std::string message);
  std::uint64_t ShareOfTotal(std::uint8_t percent) const;
  bool MoveProgressTo(std::uint64_t current);
  void AddProgressStep();

  const command::CommandRegistry& registry_;
  const command::CommandArgs args_;
  const TransferWatcher watcher_;
  FileTarget target_;
  std::uint64_t bytesDone_ = 0;
  command::Response result_;
};

}  // namespace zelmar::device::file
