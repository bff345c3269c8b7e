#pragma once

#include <string_view>

#include "Utilities/Bytes.h"

namespace zelmar::test {

// Hex("0a ff 1234") is four bytes. Throws std::invalid_argument on anything but digit pairs and white space.
utilities::Bytes Hex(std::string_view text);

}  // namespace zelmar::test
