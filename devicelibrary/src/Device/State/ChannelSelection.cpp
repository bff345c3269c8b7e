/*
 * Looks up channels of a connection by key, names them, and files the command channels under a
 * protocol string. That string is made from the transport and the name, so a channel has to be
 * named before ProtocolOf is asked about it.
 */
#include "Device/State/ChannelSelection.h"

#include "Protocol/Channel/ChannelNames.h"

namespace zelmar::device {

namespace {

namespace names = protocol::channel::names;
using network::transport::ChannelType;

std::string ProtocolFamily(ChannelType transport) {
  switch (transport) {
    case ChannelType::Hid:
    case ChannelType::Bulk:
      return "hid";
    case ChannelType::Uvc:
      return "uvc";
    case ChannelType::Spi:
      return "spi";
    case ChannelType::File:
    case ChannelType::Socket:
      return "mock";
    case ChannelType::UdpSocket:
    case ChannelType::UdpEvent:
      return "udp";
  }
  // Reached only by a transport that no case names.
  return {};
}

}  // namespace

protocol::Invoker::ChannelPtr TakeUpChannel(const protocol::connection::Facade& connection, const std::string& key) {
  return TakeUpChannelAs(connection, key, key);
}

// The name may differ from the key under which the connection knows the channel. Null when there
// is no such channel.
protocol::Invoker::ChannelPtr TakeUpChannelAs(const protocol::connection::Facade& connection, const std::string& key,
                                              const std::string& name) {
  auto channel = connection.FindChannel(key);
  if (channel != nullptr) {
    channel->SetName(name);
  }
  return channel;
}

std::string ProtocolOf(const protocol::channel::Facade& channel) {
  // A Bulk channel named UniConnect gives "hid-ucp", and one with another name gives "hid".
  return ProtocolFamily(channel.GetTransportType()) + (channel.GetName() == names::UniConnect ? "-ucp" : "");
}

protocol::Invoker::ChannelMap TakeUpCommandChannels(const protocol::connection::Facade& connection) {
  protocol::Invoker::ChannelMap channels;
  for (const char* key : {names::Config, names::UniConnect}) {
    if (const auto channel = TakeUpChannel(connection, key)) {
      // The key depends on the channel's own transport, so the two channels of one connection
      // differ by "-ucp" at least.
      channels[ProtocolOf(*channel)] = channel;
    }
  }
  // Over SPI, properties travel as configuration packets only.
  channels.erase("spi-ucp");
  return channels;
}

}  // namespace zelmar::device
