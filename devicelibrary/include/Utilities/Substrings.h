#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelmar::utilities {

constexpr bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// The pieces between the separators, empty ones included, so there is always at least one.
std::vector<std::string> Split(std::string_view text, char separator);

}  // namespace zelmar::utilities
