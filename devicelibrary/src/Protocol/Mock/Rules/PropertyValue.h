#pragma once

#include "Protocol/Mock/Mock.h"
#include "Protocol/Mock/MockAutoClose.h"
#include "Utilities/Bytes.h"

namespace zelmar::protocol::channel {

// The value with which the device answers a property request: from an audio stream, a value generator or the stored
// state. With `echo` it is the request's own payload. `document` is told to save when a generator had to be fetched.
utilities::Bytes ReadPropertyValue(Mock& mock, MockAutoClose& document, const Packet& request, bool echo);

bool IsAudioStreamRequest(const Packet& request);

}  // namespace zelmar::protocol::channel
