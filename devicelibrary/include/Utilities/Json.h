#pragma once

#include <string_view>

#include <nlohmann/json_fwd.hpp>

// Parsing of JSON that comes from outside. Copying, comparing and printing a value recurse once for each level, so a
// text that nests deeply enough would overflow the stack; here it counts as invalid.
namespace zelmar::utilities {

inline constexpr int MaxJsonDepth = 64;

// Throws a std::exception for an invalid text.
nlohmann::json ParseJson(std::string_view text);

// An invalid text gives a value that is_discarded(), and has no members.
nlohmann::json TryParseJson(std::string_view text);

}  // namespace zelmar::utilities
