#pragma once

#include "Device/Command/CommandRegistry.h"

namespace zelmar::device {

// Every command of the library. All agents of all devices share it, and it is never destroyed.
const command::CommandRegistry& BuiltInCommands();

}  // namespace zelmar::device
