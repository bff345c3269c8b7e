#include "Device/Command/CommandCatalogue.h"

#include <algorithm>

namespace zelmar::device::command {

const CommandDescriptor* CommandCatalogue::Find(std::string_view name) const {
  const auto found = std::ranges::find(commands, name, &CommandDescriptor::name);
  return found != commands.end() ? &*found : nullptr;
}

}  // namespace zelmar::device::command
