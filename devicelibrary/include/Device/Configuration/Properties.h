#pragma once

#include "Device/Command/CommandRegistry.h"

namespace zelmar::device::configuration {

// Registers every configuration property.
void RegisterCommands(command::CommandRegistry& registry);

}  // namespace zelmar::device::configuration
