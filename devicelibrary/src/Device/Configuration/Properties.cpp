#include "Device/Configuration/Properties.h"

#include "Device/Configuration/Properties/Families.h"

namespace zelmar::device::configuration {

void RegisterCommands(command::CommandRegistry& registry) {
  RegisterHealth(registry);
  RegisterIdentity(registry);
  RegisterProductionLine(registry);
  RegisterResets(registry);
  RegisterServices(registry);
  RegisterSpeaker(registry);
  RegisterTopology(registry);
  RegisterVersions(registry);
}

}  // namespace zelmar::device::configuration
