#include "Utilities/SocketLibrary/MockSession.h"

#include <array>
#include <string_view>

#include "Utilities/ByteReader.h"
#include "Utilities/ByteWriter.h"
#include "Utilities/Substrings.h"

namespace zelmar::utilities::socket_library {
namespace {

using State = MockSession::State;
using Operation = MockSession::Operation;

constexpr std::string_view ServerSignature = "QRTC";

// The highest reply type that an open session knows.
constexpr std::uint32_t LastSessionReplyType = 9;

// Far more than any reply needs. Without it, a server could keep us collecting until memory ran out.
constexpr std::uint64_t MaxBodySize = 16 << 20;

struct Rule {
  State before;
  State after;
  std::uint32_t command = 0;  // Also the type of the reply.
  std::size_t itemSize = 0;   // The reply's body is one item, or...
  bool counted = false;       // ...a count and that many items.
};

Rule RuleOf(Operation operation) {
  switch (operation) {
    case Operation::Initialize:
      return {.before = State::Connected, .after = State::Initialized};
    case Operation::OpenSession:
      return {.before = State::Initialized, .after = State::SessionOpen, .command = 3};
    case Operation::GetDevices:
      return {.before = State::SessionOpen,
              .after = State::SessionOpen,
              .command = 1,
              .itemSize = DeviceRecordSize,
              .counted = true};
    case Operation::OpenDevice:
      return {.before = State::SessionOpen, .after = State::DeviceOpen, .command = 9, .itemSize = DeviceRecordSize};
    case Operation::DeviceRequest:
      return {.before = State::DeviceOpen, .after = State::DeviceOpen, .command = 1, .itemSize = 1, .counted = true};
    case Operation::CloseDevice:
      break;
  }
  return {.before = State::DeviceOpen, .after = State::SessionOpen, .command = 0};
}

// The rule of the request that a reply of `type` in `state` answers, among those that we make.
std::optional<Rule> RuleAnsweredBy(State state, std::uint32_t type) {
  for (const Operation operation : {Operation::OpenSession, Operation::GetDevices, Operation::OpenDevice,
                                    Operation::DeviceRequest, Operation::CloseDevice}) {
    const Rule rule = RuleOf(operation);
    if (rule.before == state && rule.command == type) {
      return rule;
    }
  }
  return std::nullopt;
}

Guid ReadGuid(ByteReader& in) { return BytesToGuid(in.Take(GuidSize)).value_or(Guid{}); }

std::string TextAt(ByteView record, std::size_t offset) {
  return std::string(BeforeTerminator(AsText(ByteReader(record).Skip(offset).Rest())));
}

MockSession::Verdict NotUnderstood(SocketErrorCode code) { return {.code = code, .understood = false}; }

}  // namespace

std::string GetErrorText(SocketErrorCode code) {
  static constexpr auto Names = std::to_array<std::string_view>({
      "Success",
      "InvalidClientState",
      "InvalidServerState",
      "PrepareMsgFailed",
      "SendFailed",
      "ReceiveFailed",
      "NullAnswer",
      "InvalidSignature",
      "InvalidClientId",
      "InvalidServerId",
      "InvalidCommand",
      "InvalidRepliedCmd",
      "TokenNotFound",
      "CreateSessionFailed",
      "InvalidSession",
      "CreateDeviceFailed",
      "InvalidMessageBuffer",
      "DeviceIdNotFound",
      "CommandFailed",
  });
  const auto number = static_cast<std::uint32_t>(code);
  return "Error: " + (number < Names.size() ? std::string(Names[number]) : "Code " + std::to_string(number));
}

DeviceRecord ParseDeviceRecord(ByteView record) {
  constexpr std::size_t TypeNameOffset = 17;
  constexpr std::size_t BuildTypeOffset = 49;
  constexpr std::size_t UsbIdsOffset = 145;

  ByteReader head(record);
  ByteReader usbIds = ByteReader(record).Skip(UsbIdsOffset);
  return {.id = ReadGuid(head),
          .usbConnected = head.U8() == 0,
          .typeName = TextAt(record, TypeNameOffset),
          .buildTypeName = TextAt(record, BuildTypeOffset),
          .vendorId = usbIds.U16Le(),
          .productId = usbIds.U16Le()};
}

MockSession::MockSession(std::uint32_t clientKind)
    : signature_(clientKind != 0 ? "QRTA" : "QRTB"), clientId_(CreateGuid().value_or(Guid{})) {}

std::optional<Bytes> MockSession::Begin(Operation operation, ByteView payload) {
  const Rule rule = RuleOf(operation);
  if (state_ != rule.before) {
    return std::nullopt;
  }
  operation_ = operation;
  body_ = {};
  reply_.clear();
  replySize_ = 0;

  ByteWriter out;
  out.Append(signature_);
  if (operation == Operation::Initialize) {
    return out.Append(GuidToBytes(clientId_)).Zeros(GuidSize).Take();
  }
  out.U32Le(static_cast<std::uint32_t>(state_)).Append(GuidToBytes(clientId_)).U32Le(rule.command);
  if (operation != Operation::OpenSession) {
    out.U32Le(static_cast<std::uint32_t>(payload.size()));
  }
  return out.Append(payload).Take();
}

std::optional<MockSession::Verdict> MockSession::Collect(ByteView piece) {
  reply_.insert(reply_.end(), piece.begin(), piece.end());
  const auto verdict = operation_ == Operation::Initialize ? CheckInitializationReply() : CheckReply();
  if (verdict && verdict->code == SocketErrorCode::Success && !verdict->stray) {
    state_ = RuleOf(operation_).after;
  }
  return verdict;
}

std::optional<MockSession::Verdict> MockSession::CheckInitializationReply() {
  ByteReader in(reply_);
  const std::string_view signature = AsText(in.Take(ServerSignature.size()));
  const Guid clientId = ReadGuid(in);
  const Guid serverId = ReadGuid(in);
  if (!in.Ok()) {
    return std::nullopt;
  }
  if (signature != ServerSignature) {
    return NotUnderstood(SocketErrorCode::InvalidSignature);
  }
  if (clientId != clientId_) {
    return NotUnderstood(SocketErrorCode::InvalidClientId);
  }
  if (serverId == Guid{}) {
    return NotUnderstood(SocketErrorCode::InvalidServerId);
  }
  serverId_ = serverId;
  return Verdict{};
}

std::optional<MockSession::Verdict> MockSession::CheckReply() {
  ByteReader in(reply_);
  const std::string_view signature = AsText(in.Take(ServerSignature.size()));
  const Guid serverId = ReadGuid(in);
  const State state{in.U32Le()};
  const SocketErrorCode status{in.U32Le()};
  const std::uint32_t type = in.U32Le();
  if (!in.Ok()) {
    return std::nullopt;
  }
  if (signature != ServerSignature) {
    return NotUnderstood(SocketErrorCode::InvalidSignature);
  }
  const bool sessionOpen = state_ == State::SessionOpen || state_ == State::DeviceOpen;
  const Rule rule = RuleOf(operation_);
  // A refusal has a status. A success in another state, or for another command to an open device, is a reply to an
  // earlier request that came late or twice.
  const bool earlier = serverId == serverId_ && status == SocketErrorCode::Success &&
                       (state != state_ || (state_ == State::DeviceOpen && type != rule.command));
  if (const auto answered = earlier ? RuleAnsweredBy(state, type) : std::nullopt) {
    return TakeBody(in, answered->itemSize, answered->counted, Verdict{.stray = true});
  }
  if (serverId != serverId_) {
    refused_ = refused_ || sessionOpen;
    return NotUnderstood(SocketErrorCode::InvalidServerId);
  }
  if (state != state_) {
    refused_ = refused_ || (sessionOpen && (state == State::Connected || state == State::Initialized));
    MockSession::Verdict verdict = NotUnderstood(SocketErrorCode::InvalidServerState);
    verdict.serverState = state;
    return verdict;
  }
  if (status != SocketErrorCode::Success) {
    refused_ = refused_ || (sessionOpen && status == SocketErrorCode::InvalidSession);
    return Verdict{.code = status};
  }
  if (type != rule.command) {
    const bool sessionReply = state_ == State::SessionOpen && type <= LastSessionReplyType;
    return NotUnderstood(sessionReply ? SocketErrorCode::ReplyToOtherCommand : SocketErrorCode::InvalidRepliedCmd);
  }
  return TakeBody(in, rule.itemSize, rule.counted, Verdict{});
}

// The body of a successful reply, and where the reply ends. A stray reply keeps no body.
std::optional<MockSession::Verdict> MockSession::TakeBody(ByteReader& in, std::size_t itemSize, bool counted,
                                                          Verdict verdict) {
  const std::uint64_t count = counted ? in.U32Le() : 1;
  if (count * itemSize > MaxBodySize) {
    return NotUnderstood(SocketErrorCode::InvalidMessageBuffer);
  }
  const ByteView body = in.Take(count * itemSize);
  if (!in.Ok()) {
    return std::nullopt;
  }
  replySize_ = reply_.size() - in.Remaining();
  if (!verdict.stray) {
    body_ = body;
  }
  return verdict;
}

void MockSession::DropReply() {
  body_ = {};
  reply_.erase(reply_.begin(), reply_.begin() + static_cast<std::ptrdiff_t>(replySize_));
  replySize_ = 0;
}

}  // namespace zelmar::utilities::socket_library
