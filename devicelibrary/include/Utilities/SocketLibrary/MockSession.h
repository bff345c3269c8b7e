#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "Utilities/Bytes.h"
#include "Utilities/Guid.h"

namespace zelmar::utilities {
class ByteReader;
}

namespace zelmar::utilities::socket_library {

// A server may answer with codes beyond these.
enum class SocketErrorCode : std::uint32_t {
  Success = 0,
  InvalidClientState = 1,
  InvalidServerState = 2,
  PrepareMsgFailed = 3,
  SendFailed = 4,
  ReceiveFailed = 5,
  NullAnswer = 6,
  InvalidSignature = 7,
  InvalidClientId = 8,
  InvalidServerId = 9,
  InvalidCommand = 10,
  InvalidRepliedCmd = 11,
  TokenNotFound = 12,
  CreateSessionFailed = 13,
  InvalidSession = 14,
  CreateDeviceFailed = 15,
  InvalidMessageBuffer = 16,
  DeviceIdNotFound = 17,
  CommandFailed = 18,
  ReplyToOtherCommand = 19,
};

std::string GetErrorText(SocketErrorCode code);

// What a mock server tells of one of its devices.
struct DeviceRecord {
  Guid id;
  bool usbConnected = false;
  std::string typeName;
  std::string buildTypeName;
  std::uint16_t vendorId = 0;  // The two ids are those of a generic UVC camera.
  std::uint16_t productId = 0;
};

constexpr std::size_t DeviceRecordSize = 181;

DeviceRecord ParseDeviceRecord(ByteView record);

// The client's side of the session protocol, without the socket: it frames one request at a time, and collects and
// checks the reply. All integers are little-endian.
class MockSession {
 public:
  enum class State : std::uint32_t { Connected = 0, Initialized = 1, SessionOpen = 2, DeviceOpen = 4 };
  enum class Operation { Initialize, OpenSession, GetDevices, OpenDevice, DeviceRequest, CloseDevice };

  struct Verdict {
    SocketErrorCode code = SocketErrorCode::Success;
    bool understood = true;              // False for bytes that are not the reply: where they end is then unknown.
    std::optional<State> serverState{};  // The server's own, when it refused the request for being in another.
    bool stray = false;  // A success that answers an earlier request: it is to be dropped, see DropReply.
  };

  explicit MockSession(std::uint32_t clientKind);

  State GetState() const { return state_; }

  // Takes the server's state as the truth, after it refused a request for being in another one.
  void Follow(State serverState) { state_ = serverState; }

  // The server has said that it holds no session of ours: it answered for another server, or for a client that has
  // none open.
  bool IsRefused() const { return refused_; }

  // The request, or nothing when the state does not allow it. Forgets the previous reply.
  std::optional<Bytes> Begin(Operation operation, ByteView payload);

  // Adds a piece of the reply. Nothing while more is needed; on success the state has moved on.
  std::optional<Verdict> Collect(ByteView piece);

  // The records or bytes of a successful reply, without their count. Valid until the next request.
  ByteView Body() const { return body_; }

  // Forgets a reply that answers another request, a stray one or one that its caller rejects, and keeps what came
  // after it, so that `Collect` goes on with the next reply.
  void DropReply();

 private:
  std::optional<Verdict> CheckInitializationReply();
  std::optional<Verdict> CheckReply();
  std::optional<Verdict> TakeBody(ByteReader& in, std::size_t itemSize, bool counted, Verdict verdict);

  const std::string signature_;
  const Guid clientId_;
  Guid serverId_;
  State state_ = State::Connected;
  Operation operation_ = Operation::Initialize;
  Bytes reply_;
  ByteView body_;              // Part of reply_.
  std::size_t replySize_ = 0;  // Of the successful reply that reply_ begins with.
  bool refused_ = false;
};

}  // namespace zelmar::utilities::socket_library
