#pragma once

#include <string>

#include "Device/Command/Invoker.h"
#include "Protocol/Channel/Facade.h"
#include "Protocol/Connection/Facade.h"

namespace zelmar::device {

// The connection's facade under that key, which is given the key as its name. Null when there is none.
protocol::Invoker::ChannelPtr TakeUpChannel(const protocol::connection::Facade& connection, const std::string& key);

// As TakeUpChannel, for a facade whose name differs from its key.
protocol::Invoker::ChannelPtr TakeUpChannelAs(const protocol::connection::Facade& connection, const std::string& key,
                                              const std::string& name);

// The protocol under which an agent keeps a named facade: "hid", "uvc", "mock", "udp" or "spi" by its transport,
// followed by "-ucp" for a "uniconnect" facade.
std::string ProtocolOf(const protocol::channel::Facade& channel);

// The facades of the connection on which a configuration agent may send, named and by protocol.
protocol::Invoker::ChannelMap TakeUpCommandChannels(const protocol::connection::Facade& connection);

}  // namespace zelmar::device
