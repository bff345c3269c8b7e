#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Network/Transport/Channel.h"

namespace zelmar::network::physical {

enum class ConnectionType : std::uint32_t { Usb = 0, Spi = 1, File = 2, Socket = 3, UdpSocket = 4 };

using ChannelList = std::vector<std::shared_ptr<transport::Channel>>;

// One device as a monitor found it, with its transport channels. Safe to use from any thread.
// The constructor of every kind ends with RefreshChannels().
class Connection {
 public:
  virtual ~Connection() = default;

  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  ConnectionType GetType() const { return type_; }

  // Two scans that see the same device give the same id.
  const std::wstring& GetId() const { return id_; }

  // Differs between two scans if the device is known to have left and returned in between.
  virtual std::uint32_t GetReturnCount() const { return 0; }

  // The channels of the last refresh.
  ChannelList GetCachedChannels() const;
  virtual std::size_t GetChannelCount() const;

  // Whether `other`, a later scan's connection with the same id, stands for the same channels; if not, it takes this
  // one's place. By the number of channels.
  virtual bool HasSameChannelsAs(const Connection& other) const;

  // Builds the cached channels anew. Endpoints that serve one handle at a time are not asked for a second: a kind that
  // has them takes its channels that are still open into the new list.
  void RefreshChannels();

 protected:
  Connection(ConnectionType type, std::wstring id);

  // Builds a new list of the device's channels. `previous` holds those of the last refresh, which are let go of once
  // it returns, unless it returns them again. Runs with the cache locked, so it must not read the cache.
  virtual ChannelList GetChannels(const ChannelList& previous) = 0;

 private:
  const ConnectionType type_;
  const std::wstring id_;

  mutable std::mutex mutex_;  // Guards channels_, and is held through a refresh so that nobody sees it half done.
  ChannelList channels_;
};

using ConnectionList = std::vector<std::shared_ptr<Connection>>;

// What a monitor publishes.
struct ConnectionState {
  std::shared_ptr<Connection> connection;
  bool connected = false;  // True for an arrival, false for a departure.
};

}  // namespace zelmar::network::physical
