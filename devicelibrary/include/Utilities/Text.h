#pragma once

#include <string>
#include <string_view>

namespace zelmar::utilities {

// Wide text is UTF-16 on Windows and UTF-32 elsewhere. Whatever is not valid in the input becomes U+FFFD.
std::string WideToUtf8(std::wstring_view text);
std::wstring Utf8ToWide(std::string_view text);

// Turns a to z into capitals, whatever the locale, and leaves every other byte alone.
std::string ToUpperAscii(std::string text);

// Lower-cases wide text, as names that the system compares without regard to case are kept.
std::wstring ToLower(std::wstring text);

}  // namespace zelmar::utilities
