#pragma once

#include <string_view>

namespace zelmar::utilities {

// Writes a line to standard output and flushes it. Lines from different threads do not mix.
void PrintLine(std::string_view line);

}  // namespace zelmar::utilities
