#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Device/Firmware/Firmware.h"
#include "Utilities/Bytes.h"
#include "support/Peers/WireFrames.h"
#include "support/Usb/FakeUsbDevice.h"

namespace zelmar::test {

struct AudioBarModel {
  // 1 QORB7, 2 QORB5, 3 QORB9, 4 VEXA hub (UCP only); 0x8000 more with manufacturing firmware.
  std::uint16_t productId = 2;
  std::string serial = "BAR000000000001";
  device::firmware::Version version{3, 1, 7};
  bool ucp = false;  // Whether it has the UCP collection besides the classic ones.
};

// An audio bar on USB. It answers configuration packets and tagged messages from one table, which starts with what a
// host needs to identify and start the device. A get of anything else is refused; a set is stored and echoed.
// Safe to use from any thread.
//
//   const auto bar = std::make_shared<FakeAudioBar>(AudioBarModel{.productId = 3});
//   usb.Plug(bar->UsbDevice());
class FakeAudioBar : public std::enable_shared_from_this<FakeAudioBar> {
 public:
  // The traffic that the bar leaves to an attached responder.
  enum class Port {
    FirmwareLoad,   // Feature reports 0x66 and 0x68.
    FileTransfer,   // Feature report 0x6C.
    BlockTransfer,  // UCP frames without a tagged message. Asked for input whenever the bar has none of its own.
    Bulk,           // The WinUSB interface, which the bar has only if this is attached before UsbDevice is called.
  };

  // Gives the whole reply frame (see ValueReply and ErrorReply), or nothing for silence. No lock is held.
  using Handler = std::function<std::optional<utilities::Bytes>(const WireRequest&)>;

  explicit FakeAudioBar(AudioBarModel model = {});

  // The bar keeps its state when it is plugged in again.
  FakeUsbDevice UsbDevice();

  void Attach(Port port, std::shared_ptr<UsbResponder> responder);

  void SetValue(std::uint8_t category, std::uint8_t function, utilities::Bytes value);
  std::optional<utilities::Bytes> GetValue(std::uint8_t category, std::uint8_t function) const;

  // Takes the place of the table for one property.
  void OnRequest(std::uint8_t category, std::uint8_t function, Handler handler);

  void SetVersion(device::firmware::Version version);

  // A silent bar takes and records reports, but neither acts on them nor answers.
  void SetSilent(bool silent);

  // Everything that the host has sent on any port, and the property requests among it.
  std::vector<utilities::Bytes> Reports() const;
  std::vector<WireRequest> Requests() const;

 private:
  class Endpoint;
  enum class Link { Configuration, Firmware, UniConnect, Bulk };
  using PropertyId = std::pair<std::uint8_t, std::uint8_t>;

  bool Receive(Link link, const utilities::Bytes& report);
  std::optional<utilities::Bytes> Send(Link link, std::uint8_t reportId);

  bool ReceiveConfiguration(const utilities::Bytes& report);
  bool ReceiveUniConnect(const utilities::Bytes& report);
  std::optional<utilities::Bytes> SendFirmwareReport(std::uint8_t reportId) const;
  std::optional<utilities::Bytes> Answer(const WireRequest& request);
  utilities::Bytes AnswerFromTable(const WireRequest& request);
  std::optional<utilities::Bytes> TakeReply(Link link);
  utilities::Bytes VersionReport() const;

  bool Forward(Port port, const utilities::Bytes& report) const;
  std::optional<utilities::Bytes> Fetch(Port port, std::uint8_t reportId) const;
  std::shared_ptr<UsbResponder> Attached(Port port) const;

  const AudioBarModel model_;

  mutable std::mutex mutex_;  // Guards everything below.
  device::firmware::Version version_;
  bool silent_ = false;
  std::map<PropertyId, utilities::Bytes> values_;
  std::map<PropertyId, Handler> handlers_;
  std::map<Port, std::shared_ptr<UsbResponder>> attached_;
  std::map<Link, std::deque<utilities::Bytes>> replies_;
  std::vector<utilities::Bytes> reports_;
  std::vector<WireRequest> requests_;
};

}  // namespace zelmar::test
