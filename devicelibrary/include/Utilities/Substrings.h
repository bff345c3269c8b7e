#pragma once

#include <algorithm>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar::utilities {

constexpr bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

constexpr bool IsOneOf(std::string_view text, std::span<const std::string_view> choices) {
  return std::ranges::find(choices, text) != choices.end();
}

constexpr bool IsOneOf(std::string_view text, std::initializer_list<std::string_view> choices) {
  return IsOneOf(text, std::span(choices));
}

// The text of a field that a zero ends, unless the text fills it.
constexpr std::string_view BeforeTerminator(std::string_view field) { return field.substr(0, field.find('\0')); }

// Without the white space and zero bytes with which a device fills up a field.
constexpr std::string_view WithoutPadding(std::string_view text) {
  using namespace std::string_view_literals;
  return text.substr(0, text.find_last_not_of(" \t\n\v\f\r\0"sv) + 1);
}

// The pieces between the separators, empty ones included, so there is always at least one.
std::vector<std::string> Split(std::string_view text, char separator);

}  // namespace zelmar::utilities
