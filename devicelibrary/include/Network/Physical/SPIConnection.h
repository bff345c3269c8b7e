#pragma once

#include <memory>
#include <string>
#include <utility>

#include "Network/Physical/Connection.h"
#include "Network/Transport/SPIChannel.h"

namespace zelmar::network::physical {

// A device on an SPI bus. No monitor looks for these.
class SPIConnection final : public Connection {
 public:
  explicit SPIConnection(std::wstring id) : Connection(ConnectionType::Spi, std::move(id)) { RefreshChannels(); }

 private:
  ChannelList GetChannels(const ChannelList& /*previous*/) override {
    return {std::make_shared<transport::SPIChannel>(GetId())};
  }
};

}  // namespace zelmar::network::physical
