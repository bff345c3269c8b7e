#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Device/Command/CommandDescriptor.h"

namespace zelmar::device::command {

// A property whose changes the device sends unasked, under these ids.
struct PushCommandEntry {
  std::string name;
  std::uint8_t category = 0;
  std::uint8_t function = 0;
};

// The configuration properties that one device supports. Both lists are in the order of their names.
struct CommandCatalogue {
  // Null when the device has no such command.
  const CommandDescriptor* Find(std::string_view name) const;
  bool HasCommand(std::string_view name) const { return Find(name) != nullptr; }

  std::vector<CommandDescriptor> commands;
  std::vector<PushCommandEntry> pushCommands;
};

// The lowest of the property's values that bears exactly this name.
std::optional<int> FindNamedValue(const CommandDescriptor& property, std::string_view text);

}  // namespace zelmar::device::command
