#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Utilities/Bytes.h"

namespace zelmar::test {

struct LoopbackAddress {
  std::string host = "127.0.0.1";
  std::uint16_t port = 0;  // When binding, 0 picks a free one.
};

// A socket of a fake peer. It goes straight to the operating system, past the library's own sockets.
class LoopbackSocket {
 public:
  struct Received {
    utilities::Bytes bytes;  // On a stream, empty once the peer has gone.
    LoopbackAddress sender;
  };

  // Both are null when the address is taken.
  static std::unique_ptr<LoopbackSocket> BindUdp(const LoopbackAddress& address = {});
  static std::unique_ptr<LoopbackSocket> ListenTcp(const LoopbackAddress& address = {});
  // Holds a stream port without listening on it: a connection to it is refused, and no other socket takes it.
  static std::unique_ptr<LoopbackSocket> HoldTcp(const LoopbackAddress& address);

  ~LoopbackSocket();
  LoopbackSocket(const LoopbackSocket&) = delete;
  LoopbackSocket& operator=(const LoopbackSocket&) = delete;

  LoopbackAddress Address() const;

  // Both give up after a moment, so that a serving loop can see whether it should stop.
  std::unique_ptr<LoopbackSocket> Accept();
  std::optional<Received> Receive();

  void Send(utilities::ByteView bytes);
  void SendTo(utilities::ByteView bytes, const LoopbackAddress& address);

  // Makes the closing of a stream a reset.
  void ResetOnClose();

 private:
  explicit LoopbackSocket(std::intptr_t handle) : handle_(handle) {}

  static std::unique_ptr<LoopbackSocket> Bind(int type, const LoopbackAddress& address);
  bool IsReadable() const;

  const std::intptr_t handle_;
};

}  // namespace zelmar::test
