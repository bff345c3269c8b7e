#include "Device/File/UcpLargeFileTransfer.h"

#include <algorithm>
#include <utility>

#include "Utilities/ByteReader.h"
#include "Utilities/Format.h"
#include "Utilities/Logging/TraceAgent.h"

namespace zelmar::device::file {
namespace {

using command::MakeResponse;
using command::ResponsePtr;
using utilities::logging::Trace;
using utilities::logging::TraceKind;
using utilities::logging::TraceLevel;
using Context = UcpFileTransferContext;

constexpr std::uint32_t FixedFileLength = 4 * 1024 * 1024;
constexpr std::uint64_t MaxLength = (std::uint64_t{1} << 32) - Context::FrameSize;
constexpr int MaxEmptyReplies = 5;

void TraceState(const char* state) { Trace(TraceLevel::Verbose, TraceKind::Pkt, "UCP Large File Transfer: %s", state); }

}  // namespace

UcpLargeFileTransfer::UcpLargeFileTransfer(const command::CommandRegistry& registry, command::CommandArgs args,
                                           UcpCounters& counters, const UcpFile& file,
                                           const UcpTransferOptions& options)
    : registry_(registry),
      options_(options),
      counters_(counters),
      args_(std::move(args)),
      context_(std::make_shared<Context>(
          Context{.fileId = file.id, .fileName = file.name, .chip1 = file.chip1 && file.id == ucp_file::Named})) {
  args_.header = command::UcpHeader;
}

ResponsePtr UcpLargeFileTransfer::Write(std::shared_ptr<const utilities::Bytes> contents) {
  if (contents == nullptr) {
    return MakeResponse("ErrorUnknownArgument", "Invalid input file or file content(buffer).");
  }
  context_->contents = std::move(contents);
  return Run();
}

ResponsePtr UcpLargeFileTransfer::Read() {
  context_->direction = protocol::uni_connect::Direction::Read;
  return Run();
}

ResponsePtr UcpLargeFileTransfer::Run() {
  for (State state = Setup(); state != State::Ended; state = Step(state)) {
    if (!aborted_ && IsCanceled()) {
      aborted_ = true;
      state = State::BTSendAbort;
    }
  }
  return result_;
}

UcpLargeFileTransfer::State UcpLargeFileTransfer::Step(State state) {
  switch (state) {
    case State::BTSendPreAbort:
      return SendAbort(State::BTSendLargeInit);
    case State::BTSendLargeInit:
    case State::BTSendInit:
      return SendInit(state == State::BTSendLargeInit);
    case State::BTSendXfer:
      return SendXfer();
    case State::BTSendLargeExec:
    case State::BTSendExec:
      return SendExec(state == State::BTSendLargeExec);
    case State::BTSendAbort:
      return SendAbort(State::BTComplete);
    case State::BTComplete:
      return Complete();
    case State::BTErrCleanup:
      return CleanUp();
    case State::Ended:
      break;
  }
  return State::Ended;
}

bool UcpLargeFileTransfer::IsCanceled() const { return args_.IsShuttingDown() || options_.watcher.IsCanceled(); }

UcpLargeFileTransfer::State UcpLargeFileTransfer::Setup() {
  TraceState("BTSetup");
  const std::optional<std::uint64_t> length = FindTotalLength();
  if (!length) {
    return Fail("ErrorUCPBTInvalidArgument", State::Ended);
  }
  context_->transferId = ++counters_.transferId;
  if (*length == 0 || *length > MaxLength) {
    return Fail("ErrorUCPBTInvalidBufferSize", State::Ended);
  }
  chunkSize_ = FindChunkSize();
  if (chunkSize_ == 0) {
    return Fail("ErrorPacketSize", State::Ended);
  }
  context_->totalLength = static_cast<std::uint32_t>(*length);
  context_->totalRemaining = context_->totalLength;
  return options_.preAbort ? State::BTSendPreAbort : State::BTSendLargeInit;
}

// Nothing for a file that cannot travel in this direction.
std::optional<std::uint64_t> UcpLargeFileTransfer::FindTotalLength() {
  std::optional<std::uint64_t> writeLength;
  if (!context_->IsRead()) {
    writeLength = context_->contents->size();
  }
  switch (context_->fileId) {
    case ucp_file::BootRecovery:
    case ucp_file::SysB3app0Cpy:
    case ucp_file::ConfigMixerCfg:
      return writeLength.value_or(FixedFileLength);
    case ucp_file::ZfwupFwpk:
      return writeLength;
    case ucp_file::Named:
      return writeLength ? writeLength : std::optional<std::uint64_t>(GetUcpFileSize());
    default:
      return std::nullopt;
  }
}

// 0 when the transport has no room for data.
std::uint32_t UcpLargeFileTransfer::FindChunkSize() const {
  constexpr std::uint32_t MaxChunkSize = 1024;
  constexpr std::uint32_t Headroom = 64;
  const std::uint32_t writeSize = args_.channel->GetTransport()->GetMaxWriteSize();
  if (writeSize > Headroom) {
    return std::min(writeSize - Headroom, MaxChunkSize);
  }

  // A single report cannot spare the headroom. It takes what fits beside the request, in whole units of eight bytes.
  constexpr std::uint32_t RequestSize = 15;
  constexpr std::uint32_t RouteSize = 4;
  const std::uint32_t overhead = RequestSize + (IsOnOtherChip(*args_.firmware, context_->chip1) ? RouteSize : 0);
  return writeSize > overhead ? (writeSize - overhead) / 8 * 8 : 0;
}

UcpLargeFileTransfer::State UcpLargeFileTransfer::SendInit(bool first) {
  TraceState(first ? "BTSendLargeInit" : "BTSendInit");
  Context& context = *context_;
  if (context.newFrame) {
    Trace(TraceLevel::Verbose, TraceKind::Pkt, "   new init");
    context.frameIndex = static_cast<std::uint16_t>(context.Offset() / Context::FrameSize);
    context.blockIndex = 0;
    context.frameRemaining = std::min(Context::FrameSize, context.totalRemaining);
  } else {
    Trace(TraceLevel::Verbose, TraceKind::Pkt, "   reinit");
    ++context.blockIndex;
  }
  context.blockRemaining = std::min(Context::BlockSize, context.totalRemaining);

  const State next = Send(commands::BTInit, {first ? 1 : 0}, State::BTSendXfer);
  context.newFrame = false;
  return next;
}

UcpLargeFileTransfer::State UcpLargeFileTransfer::SendXfer() {
  const Context& context = *context_;
  const auto percent = static_cast<std::uint8_t>(std::uint64_t{context.Offset()} * 100 / context.totalLength);
  if (std::exchange(lastPercent_, percent) != percent) {
    options_.watcher.Report(percent);
  }
  Trace(TraceLevel::Verbose, TraceKind::Pkt,
        "UCP Large File Transfer: BTSendXfer (remaining sizes: block: %u, frame: %u, total: %u, progress: %u)",
        context.blockRemaining, context.frameRemaining, context.totalRemaining, percent);

  if (context.totalRemaining == 0) {
    return State::BTSendLargeExec;
  }
  if (context.blockRemaining == 0) {
    return context.frameRemaining == 0 ? State::BTSendExec : State::BTSendInit;
  }
  return context.IsRead() ? ReadChunk() : WriteChunk();
}

UcpLargeFileTransfer::State UcpLargeFileTransfer::WriteChunk() {
  const std::uint32_t length = std::min(context_->blockRemaining, chunkSize_);
  const State next =
      Send(commands::BTXfer, {static_cast<int>(length), static_cast<int>(chunkSize_)}, State::BTSendXfer);
  Advance(length);
  return next;
}

UcpLargeFileTransfer::State UcpLargeFileTransfer::ReadChunk() {
  const State next = Send(commands::BTXfer, {0, static_cast<int>(chunkSize_)}, State::BTSendXfer);
  if (!result_->Ok()) {
    return next;
  }
  if (result_->data == nullptr) {
    return ++emptyReplies_ < MaxEmptyReplies ? next : Fail("ErrorVoidReply", State::BTErrCleanup);
  }
  const utilities::Bytes& chunk = *result_->data;
  if (chunk.size() > context_->blockRemaining) {
    return Fail("ErrorUCPInvalidBTReply", State::BTErrCleanup);
  }
  emptyReplies_ = 0;
  received_.insert(received_.end(), chunk.begin(), chunk.end());
  Advance(static_cast<std::uint32_t>(chunk.size()));
  return next;
}

void UcpLargeFileTransfer::Advance(std::uint32_t length) {
  context_->blockRemaining -= length;
  context_->frameRemaining -= length;
  context_->totalRemaining -= length;
}

UcpLargeFileTransfer::State UcpLargeFileTransfer::SendExec(bool last) {
  TraceState(last ? "BTSendLargeExec" : "BTSendExec");
  context_->newFrame = true;
  return Send(commands::BTExec, {last ? 1 : 0}, last ? State::BTComplete : State::BTSendInit);
}

UcpLargeFileTransfer::State UcpLargeFileTransfer::SendAbort(State next) {
  TraceState("BTSendAbort");
  return Send(commands::BTAbort, {}, next);
}

UcpLargeFileTransfer::State UcpLargeFileTransfer::Complete() {
  TraceState("BTComplete");
  if (aborted_) {
    return Fail("ErrorUCPBTTransferAborted", State::Ended);
  }
  if (context_->IsRead()) {
    result_->valueType = command::ResponseValueType::Data;
    result_->data = utilities::Share(std::move(received_));
  }
  return State::Ended;
}

UcpLargeFileTransfer::State UcpLargeFileTransfer::CleanUp() {
  constexpr int ReceiveGroup = 0;
  constexpr int TransmitGroup = 1;

  TraceState("BTErrCleanup");
  const unsigned receiveErrors = ReadStickyError(ReceiveGroup);
  const unsigned transmitErrors = ReadStickyError(TransmitGroup);
  const std::string errors = utilities::Format("rx sticky err: %u  tx sticky err: %u", receiveErrors, transmitErrors);
  Trace(TraceLevel::Verbose, TraceKind::Pkt, "%s", errors.c_str());
  result_->detail += errors;

  Trace(TraceLevel::Verbose, TraceKind::Pkt, " Try to send a cleanup BT Abort");
  if (SendStep(commands::BTAbort, {})->Ok()) {
    Trace(TraceLevel::Verbose, TraceKind::Pkt, " BT Abort succeeded.");
  } else {
    Trace(TraceLevel::Error, TraceKind::Pkt, " BT Abort failed.");
  }
  return State::Ended;
}

std::optional<std::uint32_t> UcpLargeFileTransfer::GetUcpFileSize() {
  constexpr std::uint32_t NoSuchFile = 0xFFFFFFFF;

  const char* name = context_->chip1 ? commands::Chip1FileSize : commands::Chip0FileSize;
  const ResponsePtr response = Invoke(name, {}, context_->fileName);
  if (!response->Ok()) {
    Trace(TraceLevel::Error, TraceKind::Pkt, "%s returned an error: %s, %u, %s, %s.", name, response->status.c_str(),
          response->code, response->message.c_str(), response->detail.c_str());
    return std::nullopt;
  }
  utilities::ByteReader in(response->data != nullptr ? *response->data : utilities::ByteView());
  const std::uint32_t size = in.U32Le();
  if (!in.Ok()) {
    Trace(TraceLevel::Error, TraceKind::Pkt, "%s command retuned an invalid response.", name);
    return std::nullopt;
  }
  Trace(TraceLevel::Verbose, TraceKind::Pkt, "Got %s file size: %u.", context_->fileName.c_str(), size);
  return size != NoSuchFile ? std::optional(size) : std::nullopt;
}

// The count is field 1 of its group, and so byte 1 of the property's value.
std::uint8_t UcpLargeFileTransfer::ReadStickyError(int group) {
  constexpr int Get = 0;
  constexpr int CountField = 0x02;
  constexpr std::uint8_t Unknown = 0xFF;

  const ResponsePtr response = Invoke("sticky_errors", {Get, group, CountField}, {});
  return response->Ok() ? static_cast<std::uint8_t>(response->integer64 >> 8) : Unknown;
}

UcpLargeFileTransfer::State UcpLargeFileTransfer::Send(std::string_view name, std::vector<int> values, State next) {
  result_ = SendStep(name, std::move(values));
  if (result_->message.empty()) {
    result_->message = result_->status;
  }
  if (result_->Ok()) {
    return next;
  }
  // A device without block transfer has been sent nothing that needs cleaning up.
  return result_->status == "ErrorUnsupportedCommand" ? State::Ended : State::BTErrCleanup;
}

UcpLargeFileTransfer::State UcpLargeFileTransfer::Fail(std::string_view status, State next) {
  result_ = command::MakeFailureResponse(status);
  return next;
}

// Only the steps of the transfer use up a sequence number. The queries borrow the next one.
ResponsePtr UcpLargeFileTransfer::SendStep(std::string_view name, std::vector<int> values) {
  ResponsePtr response = Invoke(name, std::move(values), UcpContextPtr(context_));
  counters_.sequence = command::UcpSequences.After(counters_.sequence);
  return response;
}

ResponsePtr UcpLargeFileTransfer::Invoke(std::string_view name, std::vector<int> values, std::any parameters) {
  args_.sequence = counters_.sequence;
  args_.values = std::move(values);
  args_.parameters = std::move(parameters);
  try {
    return registry_.Create(name, args_)->Execute();
  } catch (const command::UnsupportedCommandException&) {
    return command::MakeRefusalResponse(name);
  } catch (...) {
    return command::MakeExceptionResponse();
  }
}

}  // namespace zelmar::device::file
