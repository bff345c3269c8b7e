#pragma once

#include "Network/Transport/UvcChannel.h"
#include "Protocol/Channel/UvcTransfers.h"
#include "Protocol/Packet/CameraPacket.h"

namespace zelmar::protocol::channel {

// Gets or sets a property of a USB camera. The request's name tells where the camera keeps it.
ReplyResult ServeProperty(const camera::Packet& request, const network::transport::UvcChannel& camera,
                          const UvcTransfers& transfers);

}  // namespace zelmar::protocol::channel
