#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Device/Command/CommandDescriptor.h"
#include "Network/Transport/Channel.h"
#include "Protocol/Channel/ChannelNames.h"
#include "Protocol/Channel/Framing.h"
#include "Protocol/Packet/Packet.h"

namespace zelmar::protocol::channel {

struct ControlRange {
  std::int64_t min = 0;
  std::int64_t max = 0;
  std::int64_t step = 0;
};

// One named logical channel of a device, laid over a transport channel. The name decides how requests are framed and
// which kind of packet a reply is. It is empty until the first user gives one.
class Facade {
 public:
  virtual ~Facade() = default;

  Facade(const Facade&) = delete;
  Facade& operator=(const Facade&) = delete;

  // True when the transport took the packet.
  virtual bool Write(const PacketPtr& packet) = 0;

  // Reads one reply. A time-out gives a packet that the request's check rejects, or null.
  // Throws UnservedChannel when the name selects no kind of packet.
  virtual PacketPtr Read() = 0;

  // Bracket one exchange of request and reply; use ExchangeLock. Only facades that share a link hold a real lock,
  // which is not recursive.
  virtual void Lock() {}
  virtual void Unlock() {}

  // Asked after a reply that was no answer, or asked to be read again: whether that is because the device is no longer
  // there (its file removed, its handle refused as not connected). Only a device that can tell says so.
  virtual bool IsDeviceGone() { return false; }

  // Asks the device for its next file-transfer or firmware-load reply. Only on SPI does it have to be asked.
  virtual bool RequestRead() { return true; }

  // The range of a camera-control or video-processing property. Only a real camera answers.
  virtual std::optional<ControlRange> GetControlRange(std::uint32_t /*controlId*/, bool /*cameraControlSet*/,
                                                      bool /*autoMode*/) {
    return std::nullopt;
  }

  // Has a real VISK8 fetch its information records, from which it answers for its version. False when that fails.
  virtual bool ReadInformationRecords() { return true; }

  // Tell a simulated device which version its next firmware load installs, and which commands it has.
  // Real devices ignore both.
  virtual void SetVersionText(const std::string& /*text*/) {}
  virtual void SetSupportedCommands(const std::vector<device::command::CommandDescriptor>& /*commands*/) {}

  // For shutdown, or a load that no longer waits for the device, from any thread: ends a long pause that a transfer is
  // in, or reaches later. Only the restart of a simulated device has one.
  virtual void Interrupt() {}

  // The name may be set while another thread uses the facade, so derive what depends on it at each transfer.
  void SetName(std::string name);
  std::string GetName() const;
  bool NameContains(std::string_view text) const;
  Role GetRole() const;

  const std::shared_ptr<network::transport::Channel>& GetTransport() const { return transport_; }
  network::transport::ChannelType GetTransportType() const { return transport_->GetType(); }

 protected:
  explicit Facade(std::shared_ptr<network::transport::Channel> transport);

 private:
  const std::shared_ptr<network::transport::Channel> transport_;

  mutable std::mutex nameMutex_;
  std::string name_;
};

// Holds a facade's lock for one exchange.
class [[nodiscard]] ExchangeLock {
 public:
  explicit ExchangeLock(Facade& facade) : facade_(facade) { facade_.Lock(); }
  ~ExchangeLock() { facade_.Unlock(); }

  ExchangeLock(const ExchangeLock&) = delete;
  ExchangeLock& operator=(const ExchangeLock&) = delete;

 private:
  Facade& facade_;
};

}  // namespace zelmar::protocol::channel
