#pragma once

#include <string_view>

#include "Protocol/Packet/Packet.h"
#include "Protocol/Packet/ReportIds.h"

// What a channel's name means on the wire, for all facades that carry bytes.
namespace zelmar::protocol::channel {

// Thrown, as a plain int, by a facade that is asked to read under a name that it does not serve.
inline constexpr int UnservedChannel = 42;

enum class Role { None, Config, FirmwareLoad, FirmwareVersion, FileTransfer, UniConnect };

// The first role, in the order above, whose channel name is contained in `name`.
Role RoleOf(std::string_view name);

// Both are 0 for Role::None.
ReportIds ReportIdsOf(Role role);

// Makes the role's kind of packet from a report as it was read, report id first. Configuration and file-transfer
// frames begin after that byte; the others include it. Throws UnservedChannel for Role::None.
PacketPtr MakeReply(Role role, utilities::Bytes report);

// The "Cmd:" and "Reply:" entries of the packet trace.
void TraceRequest(Role role, utilities::ByteView bytes);
void TraceReply(Role role, utilities::ByteView bytes);

}  // namespace zelmar::protocol::channel
