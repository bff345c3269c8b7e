#pragma once

#include <string>

#include "Protocol/Mock/Rules/PropertyRequest.h"

// A device file starts out nearly empty, and takes in factory values as requests need them.
namespace zelmar::protocol::channel {

// Fetches what the request will read besides the property's own value, where the document lacks it. True when the
// document changed.
bool FetchPrerequisites(const PropertyRequest& request);

// Fetches the value generators of a state key. False when the product has none.
bool FetchGenerators(Mock& mock, const std::string& key);

}  // namespace zelmar::protocol::channel
