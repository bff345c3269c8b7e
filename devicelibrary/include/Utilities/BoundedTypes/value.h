#pragma once

#include <stdexcept>
#include <string>
#include <type_traits>

namespace zelmar::utilities {

// A value lies outside its permitted range.
template <typename T>
class BoundedValueException : public std::range_error {
 public:
  BoundedValueException(T lowerBound, T upperBound, T offendingValue, const std::string& message)
      : std::range_error(message), lower(lowerBound), upper(upperBound), value(offendingValue) {}

  T lower;
  T upper;
  T value;
};

// Throws a BoundedValueException<int>. The context, unless it is null, is added to the message.
[[noreturn]] void ThrowBoundedValueException(int lower, int upper, int value, const char* context);

// The context of a failed check. It reaches applications in error texts, so it is spelt out: __FILE__ would show them
// a path of the build machine.
inline constexpr const char* BoundedValueAssertion =
    "BOUNDED_VALUE_ASSERTION at devicelibrary/include/Utilities/BoundedTypes/value.h:29";

// Returns `value` if it lies within the bounds, both included, and throws otherwise. It compares in the value's type.
template <typename T>
T CheckBounds(std::type_identity_t<T> lower, std::type_identity_t<T> upper, T value) {
  if (value < lower || value > upper) {
    ThrowBoundedValueException(static_cast<int>(lower), static_cast<int>(upper), static_cast<int>(value),
                               BoundedValueAssertion);
  }
  return value;
}

}  // namespace zelmar::utilities
