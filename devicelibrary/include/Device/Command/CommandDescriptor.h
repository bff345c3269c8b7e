#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace zelmar::device::command {

// The names of a property's byte values.
using ValueTexts = std::map<std::uint8_t, std::string>;

// One entry of a device's command catalogue.
struct CommandDescriptor {
  std::string name;
  std::int32_t min = 0;
  std::int32_t max = 0;
  std::int32_t step = 0;
  bool readable = false;
  bool writable = false;
  ValueTexts valueTexts;
};

}  // namespace zelmar::device::command
