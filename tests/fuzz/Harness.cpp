/*
 * Gives the harnesses their common check and the means to build and take apart an input. Join ends
 * each field with the separator, the last one too, and Next takes one field at a time off the
 * front of what is left.
 */
#include "fuzz/Harness.h"

#include <algorithm>
#include <stdexcept>

namespace zelmar::fuzz {

void Require(bool condition, const char* failure) {
  if (!condition) {
    throw std::logic_error(failure);
  }
}

std::string Fields::Join(std::initializer_list<std::string_view> fields) {
  std::string input;
  for (const std::string_view field : fields) {
    input.append(field).append(Separator);
  }
  return input;
}

std::string_view Fields::Next() {
  const std::string_view field = rest_.substr(0, rest_.find(Separator));
  // An input may end without a separator; the cap then keeps the removal within what is left.
  rest_.remove_prefix(std::min(field.size() + Separator.size(), rest_.size()));
  return field;
}

std::string ExpandNesting(std::string_view text) {
  constexpr std::string_view Mark = "@deep";
  constexpr std::size_t Depth = 100'000;
  std::string expanded(text);
  if (const std::size_t position = text.find(Mark); position != std::string_view::npos) {
    expanded.replace(position, Mark.size(), std::string(Depth, '[') + std::string(Depth, ']'));
  }
  return expanded;
}

}  // namespace zelmar::fuzz
