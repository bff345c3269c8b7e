#include "Utilities/Json.h"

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

}  // namespace zelmar::utilities
