#pragma once

#include "Device/Command/CommandRegistry.h"

namespace zelmar::device::camera {

// Registers every camera property. They are got and set by name, but are in no device's catalogue.
void RegisterCommands(command::CommandRegistry& registry);

}  // namespace zelmar::device::camera
