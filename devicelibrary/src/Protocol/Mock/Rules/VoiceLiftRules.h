#pragma once

#include <optional>
#include <string>

#include "Protocol/Mock/Rules/PropertyRequest.h"
#include "Utilities/Bytes.h"

// The hub's voice-lift parameters. Requests and replies begin with a little-endian parameter id.
namespace zelmar::protocol::channel {

// Nothing when the request is not for a spot, a bubble parameter or the core algorithm.
std::optional<Outcome> ApplyVoiceLiftRequest(const PropertyRequest& request);

// Nothing for a request of another family. `value` is the text stored under the property's own key.
std::optional<utilities::Bytes> EncodeVoiceLiftValue(const PropertyRequest& request, const std::string& value);

}  // namespace zelmar::protocol::channel
