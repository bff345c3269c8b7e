#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

#include "Utilities/Bytes.h"

// Has the compiler check a printf-style call. To MinGW's GCC, plain `printf` means a dialect without %zu.
#ifdef __clang__
#define ZELMAR_PRINTF(formatIndex, firstArgument) __attribute__((format(printf, formatIndex, firstArgument)))
#else
#define ZELMAR_PRINTF(formatIndex, firstArgument) __attribute__((format(gnu_printf, formatIndex, firstArgument)))
#endif

namespace zelmar::utilities {

// printf into a string. Throws std::runtime_error if the format cannot be applied.
std::string Format(const char* format, ...) ZELMAR_PRINTF(1, 2);
std::string FormatList(const char* format, std::va_list arguments) ZELMAR_PRINTF(1, 0);

// Two hexadecimal digits for each byte, with `separator` between bytes.
std::string ToHex(ByteView bytes, std::string_view separator = {});
std::string ToUpperHex(ByteView bytes, std::string_view separator = {});

}  // namespace zelmar::utilities
