#include "support/Hex.h"

#include <charconv>
#include <stdexcept>
#include <string>

namespace zelmar::test {

utilities::Bytes Hex(std::string_view text) {
  constexpr std::string_view WhiteSpace = " \t\r\n";
  utilities::Bytes bytes;
  for (std::size_t at = text.find_first_not_of(WhiteSpace); at != std::string_view::npos;
       at = text.find_first_not_of(WhiteSpace, at + 2)) {
    const std::string_view pair = text.substr(at, 2);
    if (std::from_chars(pair.data(), pair.data() + pair.size(), bytes.emplace_back(), 16).ptr - pair.data() != 2) {
      throw std::invalid_argument("Not hexadecimal bytes: " + std::string(text));
    }
  }
  return bytes;
}

}  // namespace zelmar::test
