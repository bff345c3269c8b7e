#pragma once

#include "Protocol/Mock/Rules/PropertyRequest.h"
#include "Utilities/Bytes.h"

// The microphone pick-up zones, kept under "state"/"zoning".
namespace zelmar::protocol::channel {

bool IsZoningRequest(const PropertyRequest& request);

// Zones and their flags can be written only in the control mode "Config", and each such write ends that mode.
Outcome ApplyZoningRequest(const PropertyRequest& request);

// Empty when the device holds no such value.
utilities::Bytes EncodeZoningValue(const PropertyRequest& request);

}  // namespace zelmar::protocol::channel
