#include "Device/Command/CommandRegistry.h"

namespace zelmar::device::command {
namespace {

// The text of an exception ends at its first NUL, so a NUL in the name is spelt out as JavaScript would write it.
std::string Spelt(std::string_view name) {
  std::string text;
  for (const char character : name) {
    if (character == '\0') {
      text += "\\u0000";
    } else {
      text += character;
    }
  }
  return text;
}

}  // namespace

void CommandRegistry::Register(std::string_view name, CommandFactory factory) {
  factories_.emplace(name, std::move(factory));
}

std::unique_ptr<Command> CommandRegistry::Create(std::string_view name, const CommandArgs& args) const {
  const auto entry = factories_.find(name);
  if (entry == factories_.end()) {
    throw UnsupportedCommandException(Spelt(name) +
                                      " is not a command name that has been registered with the Zelmar Device SDK.");
  }
  return entry->second(args);
}

std::vector<std::string> CommandRegistry::GetNames() const {
  std::vector<std::string> names;
  names.reserve(factories_.size());
  for (const auto& [name, factory] : factories_) {
    names.push_back(name);
  }
  return names;
}

}  // namespace zelmar::device::command
