#pragma once

#include <optional>
#include <string_view>
#include <vector>

// From the texts that callers give to the values that properties take.
namespace zelmar::device {

// One value for each byte, taken as signed.
std::vector<int> TextToValues(std::string_view text);

// Reads hexadecimal numbers, which are either separated by any of ",;:.|" or run together in pairs of digits. It is
// lenient, and stops at the first piece without a digit. Nothing when a number does not fit 32 bits.
std::optional<std::vector<int>> ParseAddress(std::string_view text);

}  // namespace zelmar::device
