#pragma once

#include "Protocol/Mock/Rules/PropertyRequest.h"

namespace zelmar::protocol::channel {

// Gets or sets one audio profile of the hub's mixer engine, and prints the answer. The profiles are kept as one JSON
// text, "state"/"mixerDb": an object of endpoints, each an object of parameters whose values are texts.
Outcome ApplyMixerRequest(const PropertyRequest& request);

}  // namespace zelmar::protocol::channel
