#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Device/State/AgentFactory.h"
#include "Device/State/BackgroundTasks.h"
#include "Network/Physical/Connection.h"

namespace zelmar::device {

// The id of the device behind a new connection, or nothing when the connection is to be dropped. It is patient: the
// channels may not all be there yet, and a device may miss its first requests. Stopping `tasks` ends its pauses.
//
// The id is empty for a hub, or a device in manufacturing, that does not tell it.
std::optional<std::wstring> IdentifyDevice(const std::shared_ptr<network::physical::Connection>& connection,
                                           AgentFactory& agents, const BackgroundTasks& tasks);

}  // namespace zelmar::device
