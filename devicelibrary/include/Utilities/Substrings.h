#pragma once

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar::utilities {

constexpr bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

constexpr bool IsOneOf(std::string_view text, std::initializer_list<std::string_view> choices) {
  return std::ranges::find(choices, text) != choices.end();
}

// Without the white space and zero bytes with which a device fills up a field.
constexpr std::string_view WithoutPadding(std::string_view text) {
  using namespace std::string_view_literals;
  return text.substr(0, text.find_last_not_of(" \t\n\v\f\r\0"sv) + 1);
}

// The pieces between the separators, empty ones included, so there is always at least one.
std::vector<std::string> Split(std::string_view text, char separator);

}  // namespace zelmar::utilities
