#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "support/Usb/FakeUsbDevice.h"

namespace zelmar::test {

// A UCP request with a block-transfer section.
struct BlockRequest {
  enum Opcode : std::uint8_t { Xfer, Init, Exec, Abort };

  std::uint8_t sequence = 0;
  Opcode opcode = Xfer;
  std::uint8_t streamClass = 0;
  bool isRead = false;
  bool wantsReply = false;
  std::map<std::uint8_t, std::uint32_t> fields{};  // By mask bit.
  utilities::Bytes data{};
  utilities::Bytes route{};
};

// Nothing for any other frame. Padding may follow.
std::optional<BlockRequest> DecodeBlockRequest(utilities::ByteView frame);

utilities::Bytes BlockReply(const BlockRequest& request, const utilities::Bytes& data = {});
utilities::Bytes BlockRefusal(const BlockRequest& request);

// The device's end of a block transfer that writes a large file. It refuses any request that is out of turn. Safe to
// use from any thread.
//
//   hub.Intercept([&](ByteView datagram) { return receiver.Answer(datagram); });
//   bar->Attach(FakeAudioBar::Port::BlockTransfer, receiver);
class FakeBlockReceiver final : public UsbResponder {
 public:
  using Frames = std::vector<utilities::Bytes>;

  // Sees each request first, with no lock held. Frames that it gives are the whole answer.
  using Hook = std::function<std::optional<Frames>(const BlockRequest&)>;

  void OnRequest(Hook hook);

  // Nothing for a frame that is no block transfer.
  std::optional<Frames> Answer(utilities::ByteView frame);

  std::vector<BlockRequest> Requests() const;

  // The latest file that arrived whole. One chosen by name has the id 0xFFFF.
  std::optional<utilities::Bytes> Get(std::uint16_t fileId) const;

  bool Receive(const utilities::Bytes& report) override;
  std::optional<utilities::Bytes> Send(std::uint8_t reportId) override;

 private:
  struct Transfer {
    std::uint32_t id = 0;
    std::uint16_t fileId = 0;
    std::size_t length = 0;
    std::size_t blockEnd = 0;
    bool frameOpen = true;
    utilities::Bytes contents{};
  };

  bool Accept(const BlockRequest& request);
  bool Begin(const BlockRequest& request);
  bool OpenBlock(const BlockRequest& request);
  bool CloseFrame(const BlockRequest& request);

  mutable std::mutex mutex_;  // Guards everything below.
  Hook hook_;
  std::vector<BlockRequest> requests_;
  std::optional<Transfer> transfer_;
  std::map<std::uint16_t, utilities::Bytes> files_;
  std::deque<utilities::Bytes> reports_;
};

}  // namespace zelmar::test
