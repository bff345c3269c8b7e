#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Device/Firmware/Firmware.h"

// The numbers that a device document keeps as text. Leading blanks and a sign are accepted, and whatever follows the
// digits is ignored. The Read functions throw std::invalid_argument for no number, or one that is too large.
namespace zelmar::protocol::channel {

enum class Base {
  Prefixed = 0,  // As in C: "0x" begins a hexadecimal number and "0" an octal one.
  Decimal = 10,
  Hexadecimal = 16,
};

// Any number that fits 32 bits, signed or not.
std::optional<std::int32_t> ParseInt(const std::string& text, Base base);
std::int32_t ReadInt(const std::string& text, Base base = Base::Decimal);

std::int64_t ReadInt64(const std::string& text);

// A prefixed 64-bit word.
std::uint64_t ReadFlags(const std::string& text);

// "major.minor.build"
device::firmware::Version ReadVersion(const std::string& text);

}  // namespace zelmar::protocol::channel
