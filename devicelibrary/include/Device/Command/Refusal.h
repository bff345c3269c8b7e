#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Device/Command/Response.h"

// A command refuses a request by throwing while it is made, before anything is sent.
namespace zelmar::device::command {

class UnsupportedCommandException : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// Throws an UnsupportedCommandException that reads "UnsupportedCommandException: " and the reason.
[[noreturn]] void Refuse(std::string_view reason);

// Throws a BoundedValueException<int> that reads `prefix` "!(min<=value<=max)".
[[noreturn]] void RefuseValue(std::int64_t min, std::int64_t max, std::int64_t value,
                              std::string_view prefix = "BoundedValueException: ");

// Returns `value` when it lies within the bounds, both included, and refuses it otherwise.
int RequireWithin(std::int64_t min, std::int64_t max, int value, std::string_view prefix = "BoundedValueException: ");

// Whether a value is a byte, signed or not. Only then does its low byte stand for it.
constexpr bool FitsByte(int value) { return value >= -128 && value <= 255; }

constexpr std::uint8_t LowByte(int value) { return static_cast<std::uint8_t>(value); }

// For use inside a catch block: the response to a request for the named command whose making threw.
ResponsePtr MakeRefusalResponse(std::string_view name);

// Whether the request failed before it was sent. After any other failure the device may well have acted on it.
bool IsRefusal(const Response& response);

}  // namespace zelmar::device::command
