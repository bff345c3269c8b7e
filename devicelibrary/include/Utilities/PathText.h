#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The conversions of std::filesystem::path depend on the locale, and may throw for names outside ASCII. These do not.
namespace zelmar::utilities {

std::string PathToUtf8(const std::filesystem::path& path);
std::wstring PathToWide(const std::filesystem::path& path);
std::filesystem::path PathFromUtf8(std::string_view text);

}  // namespace zelmar::utilities
