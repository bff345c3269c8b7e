#pragma once

#include "Protocol/Mock/Mock.h"
#include "Utilities/Bytes.h"

namespace zelmar::protocol::channel {

// The payload that the real device would answer, made from the values in the open document. Empty when there is
// nothing to report. Throws a std::exception for a stored text that is not the number it should be.
utilities::Bytes BuildMockGetReply(Mock& mock, const Packet& packet);

}  // namespace zelmar::protocol::channel
