#include "Utilities/Json.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace zelmar::utilities {
namespace {

using nlohmann::json;

// The parser's own callback could tell, but it takes quadratic time over a long list of objects.
bool NestsTooDeeply(std::string_view text) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size() && depth >= 0 && depth <= MaxJsonDepth; ++i) {
    const char character = text[i];
    if (character == '\\') {
      ++i;
    } else if (character == '"') {
      inString = !inString;
    } else if (!inString && (character == '[' || character == '{')) {
      ++depth;
    } else if (!inString && (character == ']' || character == '}')) {
      --depth;
    }
  }
  return depth > MaxJsonDepth;
}

// The bits of the integer that a floating number stands for: its 64-bit two's complement, as a document holds it
// whether written signed or unsigned.
std::uint64_t IntegerBits(double number) {
  constexpr double UnsignedEnd = 0x1p64;
  constexpr double SignedStart = -0x1p63;
  const double whole = std::trunc(number);
  if (std::isnan(whole)) {
    return 0;
  }
  if (whole >= UnsignedEnd) {
    return std::numeric_limits<std::uint64_t>::max();
  }
  if (whole >= 0) {
    return static_cast<std::uint64_t>(whole);
  }
  if (whole < SignedStart) {
    return static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::min());
  }
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(whole));
}

std::uint64_t IntegerBits(const json& number) {
  switch (number.type()) {
    case json::value_t::number_unsigned:
      return number.get<std::uint64_t>();
    case json::value_t::number_integer:
      return static_cast<std::uint64_t>(number.get<std::int64_t>());
    case json::value_t::number_float:
      return IntegerBits(number.get<double>());
    case json::value_t::boolean:
      return number.get<bool>() ? 1 : 0;
    default:
      return static_cast<std::uint64_t>(number.get<std::int64_t>());  // Throws the library's type_error.
  }
}

}  // namespace

json ParseJson(std::string_view text) {
  if (NestsTooDeeply(text)) {
    throw std::length_error("The JSON text is nested too deeply.");
  }
  return json::parse(text);
}

json TryParseJson(std::string_view text) {
  return NestsTooDeeply(text) ? json(json::value_t::discarded)
                              : json::parse(text, /*cb=*/nullptr, /*allow_exceptions=*/false);
}

std::int32_t JsonInt32(const json& number) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(IntegerBits(number)));
}

}  // namespace zelmar::utilities
