#pragma once

#include <cstddef>
#include <cstdint>

#include "Device/Configuration/Command.h"

// The `prepare` steps that several families of properties share.
namespace zelmar::device::configuration {

// The caller's values, if any, say what to read.
inline void AlwaysGet(Command& command) { command.getSet = protocol::GetSet::Get; }

// So many values say what to read. With more, the request is a set.
template <std::size_t Count>
void GetWithUpTo(Command& command) {
  if (command.Values().size() <= Count) {
    AlwaysGet(command);
  }
}

// An action that needs no value.
inline void AlwaysSet(Command& command) { command.getSet = protocol::GetSet::Set; }

// A simulated hub has the property whatever version it claims.
inline void AdmitSimulatedHub(Command& command) {
  if (command.IsHub() && IsSimulated(command.Transport())) {
    command.support.versions = AnyVersion;
  }
}

inline void ListOnlyForManufacturing(Command& command) { command.hidden = !command.IsManufacturing(); }

// The names of a family have consecutive functions.
inline void AddIndexToFunction(Command& command) {
  command.ids.function = static_cast<std::uint8_t>(command.ids.function + command.Index());
}

// Each name of a family means the component on one port of the hub.
inline void ReachIndexedPort(Command& command) {
  command.SetUcpRouteToComponent(static_cast<std::uint8_t>(command.Index()), /*toOtherChip=*/false);
}

// A link that ends at the hub's first chip reaches the second through it, which only HID can do.
inline void ReachSecondChip(Command& command) {
  if (command.IsHub() && !command.DeviceInfo().chip1) {
    command.SetUcpRoute(/*toOtherChip=*/true);
    command.support.transports = network::transport::ChannelType::Hid;
  }
}

}  // namespace zelmar::device::configuration
