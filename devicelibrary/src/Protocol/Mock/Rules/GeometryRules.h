#pragma once

#include <optional>

#include "Protocol/Mock/Rules/PropertyRequest.h"
#include "Utilities/Bytes.h"

// Where the talker, the bars, the pods and the walls are. A number that the document lacks reads as 0.
namespace zelmar::protocol::channel {

bool StoreBarOrPodInfo(const PropertyRequest& request);
bool StoreRoomDimensions(const PropertyRequest& request);

// Nothing for a request of another family.
std::optional<utilities::Bytes> EncodeGeometry(const PropertyRequest& request);

}  // namespace zelmar::protocol::channel
