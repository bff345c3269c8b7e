#include "Utilities/PathText.h"

#include <type_traits>

#include "Utilities/Text.h"

namespace zelmar::utilities {
namespace {

// A path's native text is wide on Windows and taken to be UTF-8 elsewhere.
template <typename To, typename From>
std::basic_string<To> Recode(std::basic_string_view<From> text) {
  if constexpr (std::is_same_v<To, From>) {
    return std::basic_string<To>(text);
  } else if constexpr (std::is_same_v<To, char>) {
    return WideToUtf8(text);
  } else {
    return Utf8ToWide(text);
  }
}

using NativeChar = std::filesystem::path::value_type;

}  // namespace

std::string PathToUtf8(const std::filesystem::path& path) { return Recode<char, NativeChar>(path.native()); }

std::wstring PathToWide(const std::filesystem::path& path) { return Recode<wchar_t, NativeChar>(path.native()); }

std::filesystem::path PathFromUtf8(std::string_view text) { return Recode<NativeChar>(text); }

}  // namespace zelmar::utilities
