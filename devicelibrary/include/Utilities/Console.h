#pragma once

#include <iosfwd>
#include <string_view>

namespace zelmar::utilities {

// Writes a line to standard output and flushes it. Lines from different threads do not mix.
void PrintLine(std::string_view line);

// Standard output for those who want a stream. It holds nothing back, and is never destroyed.
std::ostream& StandardOutputStream();

}  // namespace zelmar::utilities
