#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "Device/File/TransferAgent.h"
#include "Device/File/UcpCommands.h"

namespace zelmar::device::file {

// One block transfer, run to its end on the calling thread. "bt_init" opens the file and then each further block,
// "bt_xfer" moves a chunk, and "bt_exec" closes each frame. One request is in flight at a time.
class UcpLargeFileTransfer {
 public:
  UcpLargeFileTransfer(const command::CommandRegistry& registry, command::CommandArgs args, UcpCounters& counters,
                       const UcpFile& file, const UcpTransferOptions& options);

  // Only one of the two may be called, and once.
  command::ResponsePtr Write(std::shared_ptr<const utilities::Bytes> contents);
  command::ResponsePtr Read();

 private:
  enum class State {
    BTSendPreAbort,
    BTSendLargeInit,
    BTSendInit,
    BTSendXfer,
    BTSendLargeExec,
    BTSendExec,
    BTSendAbort,
    BTComplete,
    BTErrCleanup,
    Ended,
  };

  command::ResponsePtr Run();
  State Step(State state);
  bool IsCanceled() const;

  State Setup();
  std::optional<std::uint64_t> FindTotalLength();
  std::uint32_t FindChunkSize() const;
  State SendInit(bool first);
  State SendXfer();
  State WriteChunk();
  State ReadChunk();
  void Advance(std::uint32_t length);
  State SendExec(bool last);
  State SendAbort(State next);
  State Complete();
  State CleanUp();

  std::optional<std::uint32_t> GetUcpFileSize();
  std::uint8_t ReadStickyError(int group);

  State Send(std::string_view name, std::vector<int> values, State next);
  State Fail(std::string_view status, State next);
  command::ResponsePtr SendStep(std::string_view name, std::vector<int> values);
  command::ResponsePtr Invoke(std::string_view name, std::vector<int> values, std::any parameters);

  const command::CommandRegistry& registry_;
  const UcpTransferOptions& options_;
  UcpCounters& counters_;
  command::CommandArgs args_;
  const std::shared_ptr<UcpFileTransferContext> context_;

  std::uint32_t chunkSize_ = 0;
  std::uint8_t lastPercent_ = 0;
  int emptyReplies_ = 0;  // In a row.
  bool aborted_ = false;
  utilities::Bytes received_;
  command::ResponsePtr result_;  // Of the latest step.
};

}  // namespace zelmar::device::file
