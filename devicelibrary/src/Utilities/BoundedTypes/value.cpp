#include "Utilities/BoundedTypes/value.h"

#include "Utilities/Format.h"

namespace zelmar::utilities {

void ThrowBoundedValueException(int lower, int upper, int value, const char* context) {
  std::string message = Format("BoundedValueException: !(%d<=%d<=%d)", lower, value, upper);
  if (context != nullptr) {
    message.append(" - ").append(context);
  }
  throw BoundedValueException<int>(lower, upper, value, message);
}

}  // namespace zelmar::utilities
