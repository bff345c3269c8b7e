#pragma once

#include "Protocol/Mock/MockAutoClose.h"
#include "Protocol/Mock/Rules/PropertyRequest.h"

namespace zelmar::protocol::channel {

// Changes the open document as the real device would change its settings. Gets run through it too, so that the value
// they ask for is fetched from the defaults; `document` is then told to save. Throws a std::exception for a payload
// that is too short, or a document that holds something unusable.
Outcome RunSetChain(Mock& mock, MockAutoClose& document, const Packet& packet);

}  // namespace zelmar::protocol::channel
