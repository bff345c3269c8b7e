#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "Device/Firmware/Firmware.h"
#include "Device/ProductType.h"
#include "Network/Physical/Connection.h"
#include "Protocol/Channel/Facade.h"

namespace zelmar::protocol::connection {

using ChannelMap = std::map<std::string, std::shared_ptr<channel::Facade>>;

// One physical connection with its channel facades by key. The constructor of each kind assigns the channels; a
// connection whose transport channels have changed needs a new facade. Safe to use from any thread.
class Facade {
 public:
  virtual ~Facade() = default;

  Facade(const Facade&) = delete;
  Facade& operator=(const Facade&) = delete;

  const std::shared_ptr<network::physical::Connection>& GetConnection() const { return connection_; }
  network::physical::ConnectionType GetType() const { return connection_->GetType(); }

  ChannelMap GetChannels() const;

  // Null when there is no such key.
  std::shared_ptr<channel::Facade> FindChannel(const std::string& key) const;

  // What the connection knows of the device without asking it. Each kind overrides what it can tell.
  virtual device::ProductType GetProductType() const = 0;
  virtual device::firmware::BuildType GetFirmwareBuildType() const { return device::firmware::BuildType::Unknown; }
  virtual std::string GetDeviceName() const { return {}; }
  virtual bool IsUsbConnected() const { return GetType() == network::physical::ConnectionType::Usb; }

  // Opens a local port for the events that the device pushes. Null when that fails, when the port is 0 or already
  // open, and on the kinds of connection that carry no events.
  virtual std::shared_ptr<channel::Facade> OpenPushEventChannel(std::uint16_t /*port*/) { return nullptr; }

  // False when the port was not open.
  virtual bool ClosePushEventChannel(std::uint16_t /*port*/) { return false; }

 protected:
  explicit Facade(std::shared_ptr<network::physical::Connection> connection);

  // Replaces any facade under the same key.
  void StoreChannel(const std::string& key, std::shared_ptr<channel::Facade> facade);

  // False when there was no such key.
  bool RemoveChannel(const std::string& key);

  // The connection's first transport channel, or null when there is none or it is of another class.
  template <typename Transport>
  std::shared_ptr<Transport> FirstTransport() const {
    const auto transports = connection_->GetCachedChannels();
    return transports.empty() ? nullptr : std::dynamic_pointer_cast<Transport>(transports.front());
  }

 private:
  const std::shared_ptr<network::physical::Connection> connection_;

  mutable std::mutex mutex_;  // Guards channels_.
  ChannelMap channels_;
};

// Makes the kind of facade that fits the connection's class. Null when none does.
std::shared_ptr<Facade> MakeFacade(const std::shared_ptr<network::physical::Connection>& connection);

}  // namespace zelmar::protocol::connection
