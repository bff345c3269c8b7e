#include "Network/Transport/SocketChannel.h"

#include <utility>

#include "Network/Transport/DeviceGuid.h"
#include "Platform/Immortal.h"

namespace zelmar::network::transport {

using namespace utilities::socket_library;

std::mutex& MockServerMutex() {
  static platform::Immortal<std::mutex> mutex;
  return *mutex;
}

SocketChannel::SocketChannel(std::shared_ptr<TcpMockClient> client, const utilities::Guid& deviceId)
    : Channel(ChannelType::Socket, GuidToWideString(deviceId)), client_(std::move(client)), deviceId_(deviceId) {}

bool SocketChannel::Open() {
  if (!Close()) {
    return false;
  }
  const SocketErrorCode code = client_->OpenDevice(deviceId_);
  open_ = code == SocketErrorCode::Success;
  NoteOutcome(code);
  return open_;
}

bool SocketChannel::Close() {
  if (open_) {
    // After a closing that failed, the client may have finished the job since: it then has nothing to close.
    const SocketErrorCode code = client_->CloseDevice();
    open_ = code != SocketErrorCode::Success && code != SocketErrorCode::InvalidClientState;
    NoteOutcome(code);
  }
  return !open_;
}

void SocketChannel::NoteOutcome(SocketErrorCode code) {
  deviceGone_ =
      code == SocketErrorCode::DeviceIdNotFound || (code == SocketErrorCode::SendFailed && client_->CouldNotConnect());
}

DeviceReply SocketChannel::Request(std::uint8_t operation, std::string_view text) {
  const auto frame = EncodeFrame(operation, text);
  return frame ? Exchange(*frame) : DeviceReply{.result = ResultCode::InvalidProperty};
}

ResultCode SocketChannel::RequestWithData(std::uint8_t operation, std::string_view text, utilities::ByteView data) {
  return Exchange(EncodeFrameWithData(operation, text, data)).result;
}

DeviceReply SocketChannel::Exchange(utilities::ByteView frame) {
  // While this channel is closed, the device that the client has open is another one.
  utilities::Bytes reply;
  const auto answers = [frame](utilities::ByteView body) { return IsReplyTo(body, frame); };
  if (!open_ || client_->SendDeviceRequest(frame, reply, answers) != SocketErrorCode::Success) {
    return {.result = ResultCode::ServerError};
  }
  return DecodeFrame(reply);
}

}  // namespace zelmar::network::transport
