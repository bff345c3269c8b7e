#include "Device/File/UcpCommands.h"

#include <chrono>
#include <stdexcept>
#include <utility>

#include "Device/File/StreamClass.h"
#include "Utilities/ByteReader.h"
#include "Utilities/Logging/TraceAgent.h"
#include "Utilities/VarInt.h"

namespace zelmar::device::file {
namespace {

using namespace command::support;
using command::CommandArgs;
using command::MakeResponse;
using command::ResponsePtr;
using protocol::ReplyResult;
using protocol::uni_connect::BlockTransfer;
using protocol::uni_connect::BlockTransferOpcode;
using protocol::uni_connect::Direction;
using utilities::ByteWriter;
using utilities::logging::Trace;
using utilities::logging::TraceKind;
using utilities::logging::TraceLevel;

// The flags of a request, in field 0x80.
constexpr std::uint16_t PlainFlags = 0x0004;
constexpr std::uint16_t StepFlags = 0x0084;
constexpr std::uint16_t FirstInitFlags = 0x008E;
constexpr std::uint16_t NameFollowsFlag = 0x0040;
constexpr std::uint16_t LastExecFlags = 0x0094;
constexpr std::uint16_t ShortWriteFlags = 0x0006;

constexpr std::uint16_t OpenConstant = 0x8000;

ByteWriter& AppendName(ByteWriter& out, const std::string& name) {
  constexpr std::size_t MaxLengthSize = 4;
  return out.Append(utilities::VarIntEncoder(name.size(), MaxLengthSize).Encoded()).Append(name);
}

ResponsePtr ResponseTo(const ReplyResult& reply) {
  ResponsePtr response = MakeResponse(reply.statusName, reply.statusName, reply.message);
  response->failed = reply.retry;
  response->retryWaitMs = reply.waitMs;
  if (reply.ok && reply.payload != nullptr) {
    response->valueType = command::ResponseValueType::Data;
    response->data = reply.payload;
  }
  return response;
}

// Sends the one request that its subclass has put together.
class UcpCommand : public command::Command {
 public:
  ResponsePtr Execute() final {
    const protocol::channel::ExchangeLock lock(Channel());
    TraceStart();
    const bool replyExpected = request_.replyExpected;
    request_.name = name;
    request_.route = ucpRoute;
    const auto packet = std::make_shared<protocol::uni_connect::Packet>(
        protocol::uni_connect::Header{.version = Args().header, .sequence = Args().sequence}, std::move(request_));
    if (!Channel().Write(packet)) {
      return MakeResponse("ErrorWrite");
    }
    return replyExpected ? ResponseTo(ReadReplyTo(*packet)) : MakeResponse("Success");
  }

 protected:
  UcpCommand(CommandArgs args, const char* wireName, unsigned maxReads)
      : Command(std::move(args)), maxReads_(maxReads) {
    name = wireName;
  }

  virtual void TraceStart() const = 0;

  void Begin(StreamClass streamClass, BlockTransferOpcode opcode, Direction direction) {
    request_ = MakeBlockTransfer(streamClass, opcode, direction);
    request_.replyExpected = true;
  }

  // Refuses a device that lacks the command or the chip.
  void AddressChip(bool chip1, command::BuildSet builds) {
    support = {.products = chip1 ? VexaHub : AnyVexa, .builds = builds, .versions = Since(1, 0, 0), .transports = {}};
    Validate();
    if (IsOnOtherChip(DeviceInfo(), chip1)) {
      SetUcpRoute(/*toOtherChip=*/true);
    }
  }

  BlockTransfer request_;

 private:
  ReplyResult ReadReplyTo(const protocol::Packet& packet) const {
    for (unsigned reads = 1;; ++reads) {
      ReplyResult reply = packet.ParseReply(Channel().Read());
      if (!reply.retry || reads == maxReads_) {
        return reply;
      }
      Pause(std::chrono::milliseconds(reply.waitMs));
      Trace(TraceLevel::Verbose, TraceKind::Pkt, "   Retry#%u.", reads);
    }
  }

  const unsigned maxReads_;
};

// One step of the transfer of a large file.
class BTCommand : public UcpCommand {
 protected:
  BTCommand(CommandArgs args, const char* wireName, BlockTransferOpcode opcode)
      : UcpCommand(std::move(args), wireName, MaxReads), context_(*command::ParametersOf<UcpContextPtr>(Args())) {
    if (Args().header == UnassignedVersion) {
      throw std::invalid_argument("command not enumerated");
    }
    AddressChip(context_.chip1, KnownBuilds);
    Begin(StreamClass::LargeFile, opcode, context_.direction);
    request_.fields.field02 = context_.transferId;
  }

  std::uint16_t Target() const { return context_.chip1 ? Chip1Target : Chip0Target; }

  const UcpFileTransferContext& context_;  // The arguments keep it alive.

 private:
  static constexpr unsigned MaxReads = 5;
  static constexpr std::uint8_t UnassignedVersion = 255;
  static constexpr std::uint16_t Chip0Target = 0x10;
  static constexpr std::uint16_t Chip1Target = 0x20;

  void TraceStart() const final { Trace(TraceLevel::Verbose, TraceKind::Pkt, "   BT Command: %s", name.c_str()); }
};

class BTInit final : public BTCommand {
 public:
  explicit BTInit(CommandArgs args) : BTCommand(std::move(args), commands::BTInit, BlockTransferOpcode::Init) {
    if (Values().at(0) != 0) {
      OpenFile();
    } else if (context_.newFrame) {
      OpenFrame(StepFlags);
      request_.data = ByteWriter().U16Le(context_.frameIndex).Take();
    } else {
      request_.fields.field04 = context_.blockIndex;
      request_.fields.field80 = StepFlags;
    }
  }

 private:
  void OpenFrame(std::uint16_t flags) {
    request_.fields.field08 = OpenConstant;
    request_.fields.field40 = Target();
    request_.fields.field80 = flags;
  }

  void OpenFile() {
    constexpr std::uint32_t ReadAccess = 0x01;
    constexpr std::uint32_t WriteAccess = 0x16;

    const bool named = context_.fileId == ucp_file::Named && !context_.fileName.empty();
    OpenFrame(named ? FirstInitFlags | NameFollowsFlag : FirstInitFlags);
    if (!context_.chip1) {
      request_.fields.field10 = (context_.IsRead() ? ReadAccess : WriteAccess) << 16 | context_.fileId;
    }
    request_.fields.field20 = context_.frameRemaining;

    ByteWriter data;
    data.U32Le(context_.totalLength);
    if (named) {
      AppendName(data, context_.fileName);
    }
    request_.data = data.Take();
  }
};

class BTXfer final : public BTCommand {
 public:
  explicit BTXfer(CommandArgs args) : BTCommand(std::move(args), commands::BTXfer, BlockTransferOpcode::Xfer) {
    request_.fields.field80 = FlagsFor(static_cast<std::uint16_t>(Values().at(1)));
    if (!context_.IsRead() && context_.contents != nullptr) {
      const auto length = static_cast<std::size_t>(Values().at(0));
      request_.data =
          utilities::ToBytes(utilities::ByteReader(*context_.contents).Skip(context_.Offset()).Take(length));
    }
  }

 private:
  // The high byte gives the chunk size, in units of eight bytes and less one.
  static std::uint16_t FlagsFor(std::uint16_t chunkSize) {
    constexpr int ChunkSizeFlag = 0x0001;
    return chunkSize < 8 ? PlainFlags
                         : static_cast<std::uint16_t>((chunkSize / 8 - 1) << 8 | ChunkSizeFlag | PlainFlags);
  }
};

class BTExec final : public BTCommand {
 public:
  explicit BTExec(CommandArgs args) : BTCommand(std::move(args), commands::BTExec, BlockTransferOpcode::Exec) {
    request_.fields.field80 = Values().at(0) != 0 ? LastExecFlags : StepFlags;
  }
};

// Ends whichever transfer the target has open, so it names none.
class BTAbort final : public BTCommand {
 public:
  explicit BTAbort(CommandArgs args) : BTCommand(std::move(args), commands::BTAbort, BlockTransferOpcode::Abort) {
    request_.replyExpected = false;
    request_.fields.field02.reset();
    request_.fields.field40 = Target();
    request_.fields.field80 = PlainFlags;
  }
};

class UcpFileSize final : public UcpCommand {
 public:
  UcpFileSize(CommandArgs args, bool chip1)
      : UcpCommand(std::move(args), chip1 ? commands::Chip1FileSize : commands::Chip0FileSize, /*maxReads=*/1) {
    constexpr std::uint16_t Chip0Function = 26;
    constexpr std::uint16_t Chip1Function = 27;

    const auto& fileName = command::ParametersOf<std::string>(Args());
    if (fileName.empty()) {
      command::Refuse("a file name is required.");
    }
    AddressChip(chip1, FieldBuilds);
    Begin(StreamClass::LargeFile, BlockTransferOpcode::Exec, Direction::Read);
    request_.fields.field40 = chip1 ? Chip1Function : Chip0Function;
    request_.data = AppendName(payload, fileName).Take();
  }

 private:
  void TraceStart() const override { Trace(TraceLevel::Verbose, TraceKind::Pkt, "UcpFileSize:"); }
};

class WriteFileShort final : public UcpCommand {
 public:
  explicit WriteFileShort(CommandArgs args) : UcpCommand(std::move(args), commands::WriteFileShort, /*maxReads=*/1) {
    const auto& file = command::ParametersOf<ShortWrite>(Args());
    Begin(StreamClass::ShortWrite, BlockTransferOpcode::Exec, Direction::Write);
    request_.fields.field20 = static_cast<std::uint32_t>(file.data.size());
    request_.fields.field40 = static_cast<std::uint16_t>(file.opcode);
    request_.fields.field80 = ShortWriteFlags;
    request_.data = file.data;
  }

 private:
  void TraceStart() const override { Trace(TraceLevel::Verbose, TraceKind::Pkt, "WriteFileShort:"); }
};

template <typename Concrete, auto... Extra>
std::unique_ptr<command::Command> Make(const CommandArgs& args) {
  return std::make_unique<Concrete>(args, Extra...);
}

}  // namespace

bool IsOnOtherChip(const firmware::Firmware& device, bool chip1) {
  return device.productType == ProductType::VexaHub && device.chip1 != chip1;
}

void RegisterUcpCommands(command::CommandRegistry& registry) {
  registry.Register(commands::WriteFileShort, Make<WriteFileShort>);
  registry.Register(commands::BTInit, Make<BTInit>);
  registry.Register(commands::BTXfer, Make<BTXfer>);
  registry.Register(commands::BTExec, Make<BTExec>);
  registry.Register(commands::BTAbort, Make<BTAbort>);
  registry.Register(commands::Chip0FileSize, Make<UcpFileSize, false>);
  registry.Register(commands::Chip1FileSize, Make<UcpFileSize, true>);
}

}  // namespace zelmar::device::file
