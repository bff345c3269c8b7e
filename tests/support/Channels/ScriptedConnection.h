#pragma once

#include <memory>
#include <string>
#include <utility>

#include "Protocol/Connection/Facade.h"
#include "support/Channels/ScriptedChannel.h"

namespace zelmar::test {

// A connection made of scripted channels, for a Device without a manager.
//
//   auto link = std::make_shared<ScriptedConnection>(ProductType::Qorb5, ConnectionType::Usb);
//   link->AddChannel("config")->AnswerValues(...);
//   device.AddConnection(link);
//   device.Start(false);
class ScriptedConnection : public protocol::connection::Facade {
 public:
  ScriptedConnection(device::ProductType product, network::physical::ConnectionType type, std::wstring id = L"link")
      : Facade(std::make_shared<Bare>(type, std::move(id))), product_(product) {}

  std::shared_ptr<ScriptedChannel> AddChannel(
      const std::string& key, network::transport::ChannelType transport = network::transport::ChannelType::Hid) {
    auto channel = std::make_shared<ScriptedChannel>("", transport);
    StoreChannel(key, channel);
    return channel;
  }

  device::ProductType GetProductType() const override { return product_; }

 private:
  struct Bare final : network::physical::Connection {
    Bare(network::physical::ConnectionType type, std::wstring id) : Connection(type, std::move(id)) {}
    network::physical::ChannelList GetChannels(const network::physical::ChannelList&) override { return {}; }
  };

  const device::ProductType product_;
};

}  // namespace zelmar::test
