#pragma once

#include <cstdint>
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

// A number of a document as a signed 32-bit value: the low 32 bits of an integer, signed or unsigned; 0 or 1 for a
// boolean. A floating number is truncated toward zero and then read as that integer written without a fraction; beyond
// the 64-bit range it reads as the nearest 64-bit limit, and NaN as 0. Throws nlohmann::json::type_error for a value of
// any other kind.
std::int32_t JsonInt32(const nlohmann::json& number);

}  // namespace zelmar::utilities
