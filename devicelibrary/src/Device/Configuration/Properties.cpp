#include "Device/Configuration/Properties.h"

#include "Device/Configuration/Properties/Families.h"

namespace zelmar::device::configuration {

void RegisterCommands(command::CommandRegistry& registry) { RegisterSpeaker(registry); }

}  // namespace zelmar::device::configuration
