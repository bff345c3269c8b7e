#pragma once

#include <string_view>

#include "Protocol/Mock/Rules/PropertyRequest.h"

// How the payload of a set becomes a value under "state".
namespace zelmar::protocol::channel {

// False when no rule fits the property and the size of its payload.
bool StoreValue(const PropertyRequest& request);

Outcome StoreEqSegment(const PropertyRequest& request);

// A self-test's value is the position in its list of results, which a set rewinds.
bool IsSelfTest(std::string_view key);

}  // namespace zelmar::protocol::channel
