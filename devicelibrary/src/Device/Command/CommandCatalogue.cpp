#include "Device/Command/CommandCatalogue.h"

#include <algorithm>

namespace zelmar::device::command {

const CommandDescriptor* CommandCatalogue::Find(std::string_view name) const {
  const auto found = std::ranges::find(commands, name, &CommandDescriptor::name);
  return found != commands.end() ? &*found : nullptr;
}

std::optional<int> FindNamedValue(const CommandDescriptor& property, std::string_view text) {
  for (const auto& [value, name] : property.valueTexts) {
    if (name == text) {
      return value;
    }
  }
  return std::nullopt;
}

}  // namespace zelmar::device::command
