#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Device/Command/Command.h"

namespace zelmar::device::command {

// Makes a command and applies the caller's values to it, or refuses by throwing.
using CommandFactory = std::function<std::unique_ptr<Command>(const CommandArgs&)>;

// The commands by wire name. It is filled once and then only read, so any thread may use it.
class CommandRegistry {
 public:
  // The first registration of a name wins.
  void Register(std::string_view name, CommandFactory factory);

  // Throws UnsupportedCommandException for a name that is not registered, and whatever the factory throws.
  std::unique_ptr<Command> Create(std::string_view name, const CommandArgs& args) const;

  // In ascending order.
  std::vector<std::string> GetNames() const;

 private:
  std::map<std::string, CommandFactory, std::less<>> factories_;
};

}  // namespace zelmar::device::command
