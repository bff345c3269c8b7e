#include "Utilities/Format.h"

#include <cstdio>
#include <stdexcept>

#include "Utilities/ScopeExit.h"

namespace zelmar::utilities {
namespace {

std::string Hex(ByteView bytes, std::string_view separator, std::string_view digits) {
  std::string text;
  text.reserve(bytes.size() * (2 + separator.size()));
  for (const std::uint8_t byte : bytes) {
    if (!text.empty()) {
      text += separator;
    }
    text += digits[byte >> 4];
    text += digits[byte & 0x0F];
  }
  return text;
}

}  // namespace

std::string Format(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  const ScopeExit end([&] { va_end(arguments); });
  return FormatList(format, arguments);
}

std::string FormatList(const char* format, std::va_list arguments) {
  std::va_list measured;
  va_copy(measured, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, measured);
  va_end(measured);
  if (length < 0) {
    throw std::runtime_error("Error during formatting.");
  }
  std::string text(static_cast<std::size_t>(length), '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, arguments);
  return text;
}

std::string ToHex(ByteView bytes, std::string_view separator) { return Hex(bytes, separator, "0123456789abcdef"); }

std::string ToUpperHex(ByteView bytes, std::string_view separator) { return Hex(bytes, separator, "0123456789ABCDEF"); }

}  // namespace zelmar::utilities
