#include "Protocol/Channel/Framing.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "Protocol/Channel/ChannelNames.h"
#include "Protocol/Packet/ConfigurationPacket.h"
#include "Protocol/Packet/FileTransferPacket.h"
#include "Protocol/Packet/FirmwareLoadPacket.h"
#include "Protocol/Packet/FirmwareVersionPacket.h"
#include "Protocol/Packet/UniConnectPacket.h"
#include "Utilities/ByteReader.h"
#include "Utilities/Logging/TraceAgent.h"
#include "Utilities/Substrings.h"

namespace zelmar::protocol::channel {
namespace {

using utilities::Bytes;
using utilities::ByteView;
using utilities::logging::TraceKind;
using utilities::logging::TraceLevel;

struct RoleFacts {
  Role role;
  std::string_view name;
  ReportIds reportIds;
};

constexpr std::array<RoleFacts, 5> Roles{{
    {Role::Config, names::Config, ConfigReports},
    {Role::FirmwareLoad, names::FirmwareLoad, FirmwareLoadReports},
    {Role::FirmwareVersion, names::FirmwareVersion, FirmwareVersionReports},
    {Role::FileTransfer, names::FileTransfer, FileTransferReports},
    {Role::UniConnect, names::UniConnect, UniConnectReports},
}};

Bytes WithoutReportId(ByteView report) { return utilities::ToBytes(utilities::ByteReader(report).Skip(1).Rest()); }

// Files hold secrets, such as the access key of the registration data, so their contents stay out of the trace.
ByteView Traceable(Role role, ByteView report) {
  constexpr std::size_t ReportIdAndHeaderSize = 8;
  const bool holdsFileData = role == Role::FileTransfer && report.size() > ReportIdAndHeaderSize &&
                             utilities::ByteReader(report).Skip(1).U8() == file_transfer::operation::Data;
  return holdsFileData ? report.first(ReportIdAndHeaderSize) : report;
}

}  // namespace

Role RoleOf(std::string_view name) {
  const auto found =
      std::ranges::find_if(Roles, [name](const RoleFacts& facts) { return utilities::Contains(name, facts.name); });
  return found == Roles.end() ? Role::None : found->role;
}

ReportIds ReportIdsOf(Role role) {
  const auto found = std::ranges::find(Roles, role, &RoleFacts::role);
  return found == Roles.end() ? ReportIds{} : found->reportIds;
}

PacketPtr MakeReply(Role role, Bytes report) {
  switch (role) {
    case Role::Config:
      return std::make_shared<configuration::Packet>(WithoutReportId(report));
    case Role::FirmwareLoad:
      return std::make_shared<firmware_load::ReplyPacket>(std::move(report));
    case Role::FirmwareVersion:
      return std::make_shared<firmware_version::Packet>(std::move(report));
    case Role::FileTransfer:
      return std::make_shared<file_transfer::Packet>(WithoutReportId(report));
    case Role::UniConnect:
      return std::make_shared<uni_connect::Packet>(std::move(report));
    case Role::None:
      break;
  }
  throw int{UnservedChannel};
}

void TraceRequest(Role role, ByteView bytes) {
  utilities::logging::TraceBytes(TraceLevel::Info, TraceKind::Pkt, Traceable(role, bytes), "Cmd:");
}

void TraceReply(Role role, ByteView bytes) {
  utilities::logging::TraceBytes(TraceLevel::Info, TraceKind::Pkt, Traceable(role, bytes), "Reply:");
}

}  // namespace zelmar::protocol::channel
