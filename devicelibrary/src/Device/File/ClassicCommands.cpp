#include "Device/File/ClassicCommands.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "Protocol/Packet/FileTransferPacket.h"
#include "Utilities/ByteReader.h"
#include "Utilities/Logging/TraceAgent.h"

namespace zelmar::device::file {
namespace {

using namespace std::chrono_literals;
using command::CommandArgs;
using command::MakeResponse;
using command::ResponsePtr;
using protocol::ReplyResult;
using protocol::channel::ExchangeLock;
using protocol::file_transfer::Header;
using protocol::file_transfer::Packet;
using std::chrono::milliseconds;
using utilities::ByteView;
using utilities::logging::Trace;
using utilities::logging::TraceKind;
using utilities::logging::TraceLevel;

namespace operation = protocol::file_transfer::operation;
namespace request = protocol::file_transfer::request;
namespace status = protocol::file_transfer::status;

constexpr std::size_t BlockSize = 65536;
constexpr std::size_t PacketDataSize = 56;
constexpr unsigned MaxTries = 5;
constexpr milliseconds StepPause = 15ms;
constexpr std::uint64_t ResendWaitMs = 200;

constexpr char TransportErrorMessage[] = "Transport error.";

ResponsePtr TransportError(const std::string& rejected) {
  return MakeResponse("ErrorTransport", TransportErrorMessage, "The transport rejected the " + rejected + " command.");
}

// A device's own status 200 is a refusal like any other, and must not read as success.
std::uint16_t CodeOf(const ReplyResult& reply) {
  if (reply.ok) {
    return command::SuccessCode;
  }
  return reply.status == command::SuccessCode ? command::UnknownErrorCode : reply.status;
}

ResponsePtr PollOutcome(const ReplyResult& reply) {
  ResponsePtr response = MakeResponse("Success", reply.statusName);
  response->code = CodeOf(reply);
  response->failed = reply.retry;
  response->retryWaitMs = reply.waitMs;
  return response;
}

ResponsePtr StatusFailure(const ReplyResult& reply) {
  ResponsePtr response = MakeResponse(reply.statusName);
  response->code = CodeOf(reply);
  return response;
}

ResponsePtr WaitBeforeResend(ResponsePtr response) {
  if (!response->Ok()) {
    response->failed = true;
    response->retryWaitMs = ResendWaitMs;
  }
  return response;
}

// How the device is asked for the outcome of a request.
struct Poll {
  milliseconds pause;  // Between the question and the answer.
  bool outwaitsNotReady;
  const char* verb;  // Names the request in a transport error.

  // For the trace.
  TraceLevel level;
  const char* owner;
  const char* subject;
  const char* ending;
};

constexpr Poll OpenPoll{100ms, false, "open", TraceLevel::Verbose, "OpenFile", "open request", "."};
constexpr Poll ClosePoll{100ms, false, "write", TraceLevel::Info, "CloseFile", "closefile", ""};
constexpr Poll DeletePoll{StepPause, true, "delete", TraceLevel::Verbose, "DeleteFile", "delete request", "."};
constexpr Poll BlockPoll{StepPause, true, "write", TraceLevel::Verbose, "WritePayload", "read write", ""};

// Holds the channel for the whole of a command's exchange, and offers the moves that the exchanges are made of.
class Exchange : public Command {
 public:
  explicit Exchange(CommandArgs args) : Command(std::move(args)) {}

  ResponsePtr Execute() final {
    const ExchangeLock lock(Channel());
    return Run();
  }

 protected:
  virtual ResponsePtr Run() = 0;

  bool Send(const Header& header, ByteView data = {}) const {
    return Channel().Write(std::make_shared<Packet>(header, utilities::ToBytes(data)));
  }

  ReplyResult ReadReplyTo(const Header& header) const { return Packet(header, {}).ParseReply(Channel().Read()); }

  Header StatusRequest() const { return {operation::Status, 0, parameters_.fileId, 0}; }

  // The device does not answer a request by itself. It is asked for the status until it has one.
  ResponsePtr SendAndPoll(const Header& header, const Poll& poll, milliseconds settlingTime = StepPause) const {
    if (!Send(header)) {
      return TransportError(poll.verb);
    }
    Pause(settlingTime);
    for (unsigned tries = 1;; ++tries) {
      Trace(poll.level, TraceKind::Pkt, "   %s: %s status try#%u ==>", poll.owner, poll.subject, tries);
      if (!Send(StatusRequest())) {
        return TransportError(std::string("request status ") + poll.verb);
      }
      Pause(poll.pause);
      Trace(poll.level, TraceKind::Pkt, "   %s: <== %s status try#%u%s", poll.owner, poll.subject, tries, poll.ending);
      const ReplyResult reply = ReadReplyTo(header);
      const bool pending =
          reply.status == status::NoReply || (poll.outwaitsNotReady && reply.status == status::NotReady);
      if (!reply.retry || !pending || tries == MaxTries) {
        return PollOutcome(reply);
      }
      Pause(milliseconds(reply.waitMs));
    }
  }

  // The message of the response is "Idle" or "In progress".
  ResponsePtr QueryTransferStatus(const char* indent, const char* owner) const {
    constexpr Header Query{operation::TransferStatus, 0, 0, 0};
    constexpr Header Read{operation::TransferStatus, request::ReadTransferStatus, 0, 0};

    Trace(TraceLevel::Verbose, TraceKind::Pkt, "%s%s: query transfer status.", indent, owner);
    if (!Send(Query)) {
      return TransportError("write");
    }
    Pause(StepPause);
    Trace(TraceLevel::Verbose, TraceKind::Pkt, "%s   %s: read transfer status ==>", indent, owner);
    if (!Send(Read)) {
      return TransportError("request status write");
    }
    Pause(StepPause);
    Trace(TraceLevel::Verbose, TraceKind::Pkt, "%s   %s: <== read transfer status", indent, owner);
    const ReplyResult reply = ReadReplyTo(Query);
    return reply.ok ? MakeResponse("Success", reply.statusName) : StatusFailure(reply);
  }
};

template <std::uint16_t RequestCode>
class OpenCommand final : public Exchange {
  using Exchange::Exchange;

  ResponsePtr Run() override {
    Trace(TraceLevel::Verbose, TraceKind::Pkt, "OpenFile: open request.");
    return SendAndPoll({operation::Request, RequestCode, parameters_.fileId, 1}, OpenPoll);
  }
};

using OpenForReadCommand = OpenCommand<request::OpenForRead>;
using OpenForWriteCommand = OpenCommand<request::OpenForWrite>;

class CloseCommand final : public Exchange {
  using Exchange::Exchange;

  ResponsePtr Run() override {
    Trace(TraceLevel::Info, TraceKind::Pkt, "CloseFile: closefile request.");
    return WaitBeforeResend(SendAndPoll({operation::Request, request::Close, parameters_.fileId, 0}, ClosePoll));
  }
};

class DeleteFileCommand final : public Exchange {
  using Exchange::Exchange;

  ResponsePtr Run() override {
    Trace(TraceLevel::Verbose, TraceKind::Pkt, "DeleteFile: open request.");
    return SendAndPoll({operation::Request, request::Delete, parameters_.fileId, 1}, DeletePoll);
  }
};

class RequestFileTransferStatusCommand final : public Exchange {
  using Exchange::Exchange;

  ResponsePtr Run() override { return QueryTransferStatus("", "RequestFileTransferStatus"); }
};

class CancelCommand final : public Exchange {
  using Exchange::Exchange;

  ResponsePtr Run() override {
    Trace(TraceLevel::Verbose, TraceKind::Pkt, "CancelCommand: cancel request.");
    if (!Send({operation::Request, request::Cancel, 0, 0})) {
      return TransportError("request status write");
    }
    Pause(StepPause);
    return QueryTransferStatus("   ", "CancelCommand");
  }
};

class ReadPayload final : public Exchange {
  using Exchange::Exchange;

  bool IsRepeatable() const override { return !dataArrived_; }

  ResponsePtr Run() override {
    ResponsePtr response = MakeResponse("Success");
    utilities::Bytes& contents = response->payload;
    const std::uint64_t wanted = parameters_.readSize != 0 ? parameters_.readSize : UINT64_MAX;
    bool fileEnded = false;
    while (!fileEnded && contents.size() < wanted) {
      if (IsShuttingDown()) {
        return command::MakeNoConnectionResponse();
      }
      const ReplyResult reply = ReadData();
      if (!reply.ok) {
        response = MakeResponse("Success", TransportErrorMessage, "Read error failure.");
        response->code = CodeOf(reply);
        return response;
      }
      dataArrived_ = true;
      fileEnded = reply.value.size() != PacketDataSize;
      contents.insert(contents.end(), reply.value.begin(), reply.value.end());
      contents.resize(std::min<std::uint64_t>(contents.size(), wanted));
      Pause(StepPause);
    }
    response->integer = fileEnded ? 1 : 0;
    return Confirm(response);
  }

  // Once the file is open, the device hands out its data without being sent a request.
  ReplyResult ReadData() const {
    Channel().RequestRead();
    for (unsigned tries = 1;; ++tries) {
      Trace(TraceLevel::Verbose, TraceKind::Pkt, "   ReadPayload: <== read data request try#%u.", tries);
      ReplyResult reply = ReadReplyTo({operation::Data, 0, parameters_.fileId, 0});
      if (!reply.retry || reply.status != status::NoReply || tries == MaxTries) {
        return reply;
      }
      Pause(milliseconds(reply.waitMs));
    }
  }

  ResponsePtr Confirm(const ResponsePtr& response) const {
    Trace(TraceLevel::Verbose, TraceKind::Pkt, "   ReadPayload: read status request ==>");
    if (!Send(StatusRequest())) {
      return TransportError("request status write");
    }
    Pause(StepPause);
    Trace(TraceLevel::Verbose, TraceKind::Pkt, "   ReadPayload: <== read status request.");
    const ReplyResult reply = ReadReplyTo(StatusRequest());
    return reply.ok ? response : StatusFailure(reply);
  }

  bool dataArrived_ = false;
};

class WritePayload final : public Exchange {
  using Exchange::Exchange;

  // The device appends each block that it accepts, so only a file of one block can be sent again.
  bool IsRepeatable() const override { return !canceled_ && (!dataSent_ || BlockCount() == 1); }

  std::size_t BlockCount() const { return (parameters_.contents.size() + BlockSize - 1) / BlockSize; }

  ResponsePtr Run() override {
    ResponsePtr response = MakeResponse("Success");
    utilities::ByteReader contents(parameters_.contents);
    // A device that is still busy with a block has not refused it.
    for (unsigned block = 1; contents.Remaining() > 0 && (response->Ok() || response->code == status::NotReady);
         ++block) {
      response = WriteBlock(block, contents.Take(std::min(BlockSize, contents.Remaining())));
    }
    return WaitBeforeResend(response);
  }

  ResponsePtr WriteBlock(unsigned number, ByteView block) {
    if (!SendData(number, block)) {
      return MakeResponse("ErrorTransport");
    }
    Trace(TraceLevel::Verbose, TraceKind::Pkt, "WritePayload: query write status.");
    ResponsePtr response = SendAndPoll({operation::Request, request::BlockStatus, parameters_.fileId, 0}, BlockPoll,
                                       Product() == ProductType::Qorb7 ? 300ms : StepPause);
    const auto percent = static_cast<std::uint8_t>(std::size_t{number} * 100 / BlockCount());
    canceled_ = response->Ok() && parameters_.onBlockWritten && parameters_.onBlockWritten(percent);
    if (canceled_) {
      return MakeResponse("ErrorTransferCanceled", "Transfer canceled.",
                          "The file transfer has been canceled by user.");
    }
    return response;
  }

  bool SendData(unsigned blockNumber, ByteView block) {
    utilities::ByteReader data(block);
    for (unsigned index = 0; data.Remaining() > 0; ++index) {
      Trace(TraceLevel::Verbose, TraceKind::Pkt, "WritePayload: write block %u-%u.", blockNumber, index + 1);
      if (!Send({operation::Data, 0, parameters_.fileId, static_cast<std::uint8_t>(index)},
                data.Take(std::min(PacketDataSize, data.Remaining())))) {
        return false;
      }
      dataSent_ = true;
    }
    return true;
  }

  bool dataSent_ = false;
  bool canceled_ = false;
};

template <typename Concrete>
void Register(command::CommandRegistry& registry, const char* name) {
  registry.Register(name, [name](const CommandArgs& args) {
    auto made = std::make_unique<Concrete>(args);
    made->name = name;
    return made;
  });
}

}  // namespace

Command::Command(CommandArgs args)
    : command::Command(std::move(args)), parameters_(command::ParametersOf<Parameters>(Args())) {}

void RegisterClassicCommands(command::CommandRegistry& registry) {
  Register<RequestFileTransferStatusCommand>(registry, commands::TransferStatus);
  Register<CancelCommand>(registry, commands::Cancel);
  Register<OpenForReadCommand>(registry, commands::OpenForRead);
  Register<OpenForWriteCommand>(registry, commands::OpenForWrite);
  Register<DeleteFileCommand>(registry, commands::Delete);
  Register<CloseCommand>(registry, commands::Close);
  Register<ReadPayload>(registry, commands::ReadPayload);
  Register<WritePayload>(registry, commands::WritePayload);
}

}  // namespace zelmar::device::file
