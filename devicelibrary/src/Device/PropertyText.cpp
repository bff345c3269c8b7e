#include "Device/PropertyText.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace zelmar::device {

namespace {

// A run of separators counts as one. A leading run gives an empty piece, and a trailing one none.
std::vector<std::string> SplitAtSeparators(std::string_view text) {
  constexpr std::string_view Separators = ",;:.|";
  std::vector<std::string> pieces;
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t end = std::min(text.find_first_of(Separators, begin), text.size());
    pieces.emplace_back(text.substr(begin, end - begin));
    begin = text.find_first_not_of(Separators, end);
  }
  return pieces;
}

std::vector<std::string> SplitIntoPairs(const std::string& text) {
  std::vector<std::string> pieces;
  for (std::size_t begin = 0; begin < text.size(); begin += 2) {
    pieces.push_back(text.substr(begin, 2));
  }
  return pieces;
}

}  // namespace

std::vector<int> TextToValues(std::string_view text) {
  std::vector<int> values(text.size());
  std::ranges::transform(text, values.begin(), [](char byte) { return static_cast<std::int8_t>(byte); });
  return values;
}

std::optional<std::vector<int>> ParseAddress(std::string_view text) {
  std::vector<std::string> pieces = SplitAtSeparators(text);
  if (pieces.size() == 1) {
    pieces = SplitIntoPairs(pieces.front());
  }
  std::vector<int> values;
  for (const std::string& piece : pieces) {
    try {
      values.push_back(std::stoi(piece, nullptr, 16));
    } catch (const std::invalid_argument&) {
      break;
    } catch (const std::out_of_range&) {
      return std::nullopt;
    }
  }
  return values;
}

}  // namespace zelmar::device
