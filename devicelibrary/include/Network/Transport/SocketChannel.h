#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>

#include "Network/Transport/Channel.h"
#include "Utilities/SocketLibrary/RequestFrame.h"
#include "Utilities/SocketLibrary/TcpMockClient.h"

namespace zelmar::network::transport {

// Guards every mock-server client in the process, and the channels on them. Not recursive.
std::mutex& MockServerMutex();

// One device of a mock server. The caller holds MockServerMutex from Open to Close, since the devices of a server
// share one client and only one of them can be open.
class SocketChannel final : public Channel {
 public:
  using DeviceReply = utilities::socket_library::DeviceReply;
  using ResultCode = utilities::socket_library::ResultCode;

  SocketChannel(std::shared_ptr<utilities::socket_library::TcpMockClient> client, const utilities::Guid& deviceId);

  std::uint32_t GetMaxWriteSize() const override { return NominalTransferSize; }
  std::uint32_t GetMaxReadSize() const override { return NominalTransferSize; }

  // Opening an open device closes it first. Closing a closed one succeeds.
  bool Open();
  bool Close();

  // Whether the last opening or closing found the device gone: the server said that it has no such device, or there
  // was no server to connect to. A hang-up that the client mends by connecting again, or a reply that is late, does not
  // count.
  bool FoundDeviceGone() const { return deviceGone_; }

  // An empty text gives InvalidProperty, and a failure of the session ServerError.
  DeviceReply Request(std::uint8_t operation, std::string_view text);
  ResultCode RequestWithData(std::uint8_t operation, std::string_view text, utilities::ByteView data);

 private:
  static constexpr std::uint32_t NominalTransferSize = 1460;

  DeviceReply Exchange(utilities::ByteView frame);
  void NoteOutcome(utilities::socket_library::SocketErrorCode code);

  const std::shared_ptr<utilities::socket_library::TcpMockClient> client_;
  const utilities::Guid deviceId_;
  bool open_ = false;
  std::atomic<bool> deviceGone_ = false;
};

}  // namespace zelmar::network::transport
