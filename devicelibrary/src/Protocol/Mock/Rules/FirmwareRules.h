#pragma once

#include <string>

#include "Protocol/Mock/Mock.h"
#include "Protocol/Mock/MockAutoClose.h"

// A simulated firmware load keeps no image. It lets each step succeed, makes the loader wait through a progress
// sequence, and at the end takes on the version that the loader announced.
namespace zelmar::protocol::channel {

// The last request of a load installs `versionText` and restarts the device.
void ApplyFirmwareLoadRequest(Mock& mock, const Packet* request, const std::string& versionText);

// Throws UnservedChannel for a request that has no reply.
PacketPtr ReplyToFirmwareLoad(const PacketPtr& request);

// Throws a std::exception when the open document holds a malformed version.
PacketPtr ReplyWithFirmwareVersion(Mock& mock, MockAutoClose& document);

}  // namespace zelmar::protocol::channel
