#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Utilities/SocketLibrary/MockSession.h"
#include "Utilities/SocketLibrary/SocketEndpoint.h"

namespace zelmar::utilities::socket_library {

// The client of a mock device server. The operations go in the order below; one that the state does not allow gives
// InvalidClientState and sends nothing. The session outlives the socket: a request after a hang-up reconnects.
class TcpMockClient final : public SocketEndpoint {
 public:
  // Connects at once: see IsOpen.
  TcpMockClient(std::string host, std::string port, std::uint32_t clientKind = 1);

  SocketErrorCode InitializeConnection();
  SocketErrorCode OpenSession(const Guid& token);

  // Appends the server's devices. No device may be open.
  SocketErrorCode GetDevices(std::vector<DeviceRecord>& records);

  // One device is open at a time. `record`, if given, receives what the server then tells of it.
  SocketErrorCode OpenDevice(const Guid& deviceId, DeviceRecord* record = nullptr);
  // Tells whether the body of a reply answers the request. The session's replies carry no number, so a reply that was
  // sent twice, or that came after its time-out, could be taken for that of a later request.
  using ReplyTest = std::function<bool(ByteView body)>;

  // A reply that `answers` rejects is dropped, and the wait goes on within the same time-out.
  SocketErrorCode SendDeviceRequest(ByteView request, Bytes& reply, const ReplyTest& answers = {});
  SocketErrorCode CloseDevice();

  // The server refused the session: no request will succeed, and only a new session helps.
  bool IsSessionRefused() const { return session_.IsRefused(); }

  // The server refuses what our state allows, and we could not find a state that it shares with us: until a request
  // succeeds again, the session is as good as refused.
  bool IsStranded() const { return stranded_; }

  // The last attempt to connect found no server to take the connection. A connection that merely ended, and that the
  // next request makes again, does not count.
  bool CouldNotConnect() const { return couldNotConnect_; }

 private:
  using Operation = MockSession::Operation;

  // What a failed exchange may have left on its way to us.
  enum class Backlog { None, Reply, Noise };

  bool Reconnect();
  std::unique_ptr<platform::Socket> Connect();
  bool Send(ByteView request);
  std::optional<Bytes> Receive(platform::Duration wait);  // A real length of time.
  void DropWaitingBytes();

  SocketErrorCode ExchangeInSession(Operation operation, ByteView payload = {});
  SocketErrorCode Exchange(Operation operation, ByteView payload = {}, const ReplyTest& answers = {});
  SocketErrorCode CollectReply(const ReplyTest& answers = {});
  void ClearBacklog();
  void CloseAbandonedDevice();
  bool RefusedFor(MockSession::State serverState) const;
  bool RefusedByStatus() const;  // In our state, by a session that the server still holds.
  void FollowRefusal(MockSession::State serverState);
  void NoteUnanswered(SocketErrorCode code);

  MockSession session_;
  platform::Duration timeout_{};  // That of the last request.
  Backlog backlog_ = Backlog::None;
  std::optional<MockSession::State> refusedIn_;  // The server's state, when it refused the last request for it.
  bool refusedByStatus_ = false;                 // The server refused the last request in our state, by its status.
  bool deviceInUse_ = false;  // A caller knows that it has a device open, and has not tried to close it.
  // The server may be in the other state of an open session: an opening or a closing got no answer that could be
  // read, the connection ended while a device was open, or we took a refusal for a sign of the other state. Ends
  // with the next success.
  bool stateInDoubt_ = false;
  bool stranded_ = false;
  bool couldNotConnect_ = false;
};

}  // namespace zelmar::utilities::socket_library
