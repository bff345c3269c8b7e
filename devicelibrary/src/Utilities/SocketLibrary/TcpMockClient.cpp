#include "Utilities/SocketLibrary/TcpMockClient.h"

#include <algorithm>
#include <utility>

#include "Utilities/ByteReader.h"

namespace zelmar::utilities::socket_library {
namespace {

using namespace std::chrono_literals;

constexpr auto SessionTimeout = 300ms;
constexpr auto DeviceRequestTimeout = 800ms;
constexpr std::size_t ReceiveSize = 1460;

}  // namespace

TcpMockClient::TcpMockClient(std::string host, std::string port, std::uint32_t clientKind)
    : SocketEndpoint(platform::SocketKind::Stream, std::move(host), std::move(port),
                     {.before = "Stopping client...\n", .after = "Client stopped.\n"}),
      session_(clientKind) {
  Reconnect();
}

SocketErrorCode TcpMockClient::InitializeConnection() {
  const SocketErrorCode code = Exchange(Operation::Initialize);
  if (backlog_ == Backlog::Noise) {
    log_.Write(GetErrorText(code), "\n");
  }
  return code;
}

SocketErrorCode TcpMockClient::OpenSession(const Guid& token) {
  return Exchange(Operation::OpenSession, GuidToBytes(token));
}

SocketErrorCode TcpMockClient::GetDevices(std::vector<DeviceRecord>& records) {
  const SocketErrorCode code = ExchangeInSession(Operation::GetDevices);
  if (code == SocketErrorCode::Success) {
    for (ByteReader in(session_.Body()); in.Remaining() > 0;) {
      records.push_back(ParseDeviceRecord(in.Take(DeviceRecordSize)));
    }
  }
  return code;
}

SocketErrorCode TcpMockClient::OpenDevice(const Guid& deviceId, DeviceRecord* record) {
  const SocketErrorCode code = ExchangeInSession(Operation::OpenDevice, GuidToBytes(deviceId));
  NoteUnanswered(code);
  if (code == SocketErrorCode::Success) {
    deviceInUse_ = true;
    if (record != nullptr) {
      *record = ParseDeviceRecord(session_.Body());
    }
  }
  return code;
}

SocketErrorCode TcpMockClient::SendDeviceRequest(ByteView request, Bytes& reply, const ReplyTest& answers) {
  const SocketErrorCode code = Exchange(Operation::DeviceRequest, request, answers);
  if (code == SocketErrorCode::Success) {
    reply = ToBytes(session_.Body());
  }
  return code;
}

SocketErrorCode TcpMockClient::CloseDevice() {
  deviceInUse_ = false;
  const SocketErrorCode code = Exchange(Operation::CloseDevice);
  // A closing whose answer went astray may have been done: the server then refuses this one, having no device open.
  // A server that refuses in our state says so also by calling the closing an invalid command, as after it closed
  // the device by itself; until a request succeeds, that is only a sign of its state.
  const bool unfit = RefusedByStatus() && code == SocketErrorCode::InvalidCommand;
  if (RefusedFor(MockSession::State::SessionOpen) || unfit) {
    FollowRefusal(MockSession::State::SessionOpen);
    stateInDoubt_ = stateInDoubt_ || unfit;
    return SocketErrorCode::Success;
  }
  NoteUnanswered(code);
  // Nothing else can be asked of the session while the server refuses to close the device.
  stranded_ = stranded_ || refusedIn_.has_value() || refusedByStatus_;
  return code;
}

// A request for the open session. Should the server refuse it for having a device open, as after an opening whose
// answer we missed, that device is closed, and the request made again.
SocketErrorCode TcpMockClient::ExchangeInSession(Operation operation, ByteView payload) {
  CloseAbandonedDevice();
  const SocketErrorCode code = Exchange(operation, payload);
  if (!stateInDoubt_ || !RefusedFor(MockSession::State::DeviceOpen)) {
    return code;
  }
  deviceInUse_ = false;
  FollowRefusal(MockSession::State::DeviceOpen);
  CloseAbandonedDevice();
  const SocketErrorCode again = Exchange(operation, payload);
  // Refused in either state: there is none left to try. Once a closing has succeeded, the state is known, and the
  // refusal is the server's answer to the request itself, such as an unknown device.
  stranded_ = stranded_ || (stateInDoubt_ && (refusedIn_.has_value() || RefusedByStatus()));
  return again;
}

// An opening that was confirmed too late, or a closing that failed, would otherwise block the session for good.
void TcpMockClient::CloseAbandonedDevice() {
  ClearBacklog();
  if (session_.GetState() == MockSession::State::DeviceOpen && !deviceInUse_) {
    CloseDevice();
  }
}

// Whether the server's refusal of the last request can mean that it is in `serverState`: it said so by answering in
// that state, or it refused by its status while its state was in doubt. A server that follows the protocol refuses
// a command that does not fit its state in ours, so the status alone does not tell which.
bool TcpMockClient::RefusedFor(MockSession::State serverState) const {
  if (session_.IsRefused()) {
    return false;
  }
  return refusedIn_ ? *refusedIn_ == serverState : refusedByStatus_ && stateInDoubt_;
}

// A state that the server answered in is its word, and ends the doubt; a refusal by status is only a sign of it.
void TcpMockClient::FollowRefusal(MockSession::State serverState) {
  stateInDoubt_ = stateInDoubt_ && !refusedIn_;
  session_.Follow(serverState);
}

bool TcpMockClient::RefusedByStatus() const { return refusedByStatus_ && !session_.IsRefused(); }

// An opening or a closing without an answer that could be read may have been carried out all the same.
void TcpMockClient::NoteUnanswered(SocketErrorCode code) {
  const bool refused = refusedIn_.has_value() || refusedByStatus_;
  if (code != SocketErrorCode::Success && !refused && backlog_ != Backlog::None) {
    stateInDoubt_ = true;
  }
}

SocketErrorCode TcpMockClient::Exchange(Operation operation, ByteView payload, const ReplyTest& answers) {
  ClearBacklog();
  refusedIn_.reset();
  refusedByStatus_ = false;
  const std::optional<Bytes> request = session_.Begin(operation, payload);
  if (!request) {
    return SocketErrorCode::InvalidClientState;
  }
  if (!Send(*request)) {
    return SocketErrorCode::SendFailed;
  }
  timeout_ = operation == Operation::DeviceRequest ? DeviceRequestTimeout : SessionTimeout;
  return CollectReply(answers);
}

// A reply that `answers` rejects is dropped, and the wait for the request's own goes on until its time-out, counted
// from the first piece's wait, has passed.
SocketErrorCode TcpMockClient::CollectReply(const ReplyTest& answers) {
  const platform::TimePoint due = platform::Now() + platform::TimeoutLength(timeout_);
  bool dropped = false;
  std::optional<Bytes> piece = Receive(platform::TimeoutLength(timeout_));
  while (piece) {
    const auto verdict = session_.Collect(*piece);
    const bool rejected = verdict && verdict->code == SocketErrorCode::Success && answers && !answers(session_.Body());
    if (verdict && (verdict->stray || rejected)) {
      session_.DropReply();
      dropped = true;
      piece = Bytes{};  // What came after the dropped reply may be a whole reply already.
      continue;
    }
    if (verdict) {
      backlog_ = verdict->understood ? Backlog::None : Backlog::Noise;
      refusedIn_ = verdict->serverState;
      refusedByStatus_ = verdict->understood && verdict->code != SocketErrorCode::Success;
      if (verdict->code == SocketErrorCode::Success) {
        stateInDoubt_ = false;
        stranded_ = false;
      }
      return verdict->code;
    }
    const auto left = dropped ? std::max(due - platform::Now(), platform::TimePoint::duration{})
                              : platform::TimePoint::duration(platform::TimeoutLength(timeout_));
    piece = Receive(std::chrono::duration_cast<platform::Duration>(left));
  }
  backlog_ = Backlog::Reply;
  return SocketErrorCode::ReceiveFailed;
}

// Replies carry no number, so whatever is left of one exchange would be taken for the reply of the next.
void TcpMockClient::ClearBacklog() {
  if (backlog_ == Backlog::Reply) {
    CollectReply();
  }
  if (backlog_ == Backlog::Reply) {
    Stop();
  } else if (backlog_ == Backlog::Noise) {
    const platform::Deadline deadline(timeout_);
    while (Receive(platform::TimeoutLength(timeout_)) && !deadline.Passed()) {
    }
  }
  backlog_ = Backlog::None;
}

// Nothing is owed to us before a request is sent, so whatever waits on the socket then answers an earlier one: a
// reply that came after its time-out or was sent twice, on this connection or, from a server that ties replies to
// the session rather than the connection, on the one that we opened after the connection that carried the request.
// Taken for the next reply, it would answer the wrong request. A server that never stops sending is left to the
// reply check after the session's time-out.
void TcpMockClient::DropWaitingBytes() {
  const platform::Deadline deadline(SessionTimeout);
  Bytes piece(ReceiveSize);
  while (IsOpen() && !deadline.Passed() && AwaitData(platform::Duration{}) == Arrival::Data) {
    const auto count = socket_->Receive(piece);
    if (!count.Ok()) {
      StopAfterReceiveError(count.Error());
    } else if (*count == 0) {
      StopAfterHangUp();
    }
  }
}

bool TcpMockClient::Reconnect() {
  if (!IsOpen() && HasLibrary()) {
    socket_ = Connect();
    couldNotConnect_ = !IsOpen();
    if (IsOpen()) {
      log_.Write("TCP Mock Client created on:", port_, " with socket: ", socket_->Value(), "\n");
    } else {
      log_.Write("Failure to create the connect socket on:", port_, "\n");
    }
  }
  return IsOpen();
}

std::unique_ptr<platform::Socket> TcpMockClient::Connect() {
  const auto address = Resolve(host_.c_str(), port_, true, port_);
  auto socket = address ? NewSocket(address->ip.family, "connect") : nullptr;
  if (!socket || !Check(socket->Connect(*address), "Couldn't connect socket.")) {
    return nullptr;
  }
  return socket;
}

bool TcpMockClient::Send(ByteView request) {
  DropWaitingBytes();
  const bool reconnecting = !IsOpen();
  if (!Reconnect()) {
    return false;
  }
  DropWaitingBytes();
  if (!IsOpen()) {
    return false;
  }
  // A server may close the device of a connection that ended, or keep it open for the session.
  stateInDoubt_ = stateInDoubt_ || (reconnecting && session_.GetState() == MockSession::State::DeviceOpen);
  for (std::size_t sent = 0; sent < request.size();) {
    const auto count = socket_->Send(request.subspan(sent));
    if (!count.Ok()) {
      log_.Write("Send error: Sent only ", sent, " out of ", request.size(), "\n", system_.ErrorText(count.Error()),
                 "\n");
      Stop();
      return false;
    }
    sent += *count;
  }
  return true;
}

std::optional<Bytes> TcpMockClient::Receive(platform::Duration wait) {
  const Arrival arrival = IsOpen() ? AwaitData(wait) : Arrival::Failed;
  if (arrival == Arrival::TimedOut) {
    log_.Write("Poll timeout\n");
  }
  if (arrival != Arrival::Data) {
    return std::nullopt;
  }

  Bytes piece(ReceiveSize);
  const auto count = socket_->Receive(piece);
  if (!count.Ok()) {
    StopAfterReceiveError(count.Error());
    return std::nullopt;
  }
  if (*count == 0) {
    StopAfterHangUp();
    return std::nullopt;
  }
  piece.resize(*count);
  return piece;
}

}  // namespace zelmar::utilities::socket_library
