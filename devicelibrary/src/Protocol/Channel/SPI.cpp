#include "Protocol/Channel/SPI.h"

#include <mutex>
#include <utility>

#include "Platform/Immortal.h"
#include "Utilities/ByteWriter.h"

namespace zelmar::protocol::channel {
namespace {

constexpr std::size_t ReportSize = network::transport::SPIChannel::ReportSize;

std::mutex& SpiFacadeMutex() {
  static platform::Immortal<std::mutex> mutex;
  return *mutex;
}

}  // namespace

bool SPI::Write(const PacketPtr& packet) {
  const Role role = GetRole();
  const std::uint8_t reportId = role == Role::UniConnect ? 0 : ReportIdsOf(role).write;
  const utilities::Bytes report = utilities::ByteWriter().U8(reportId).Append(packet->frame).PadTo(ReportSize).Take();
  TraceRequest(role, report);
  return channel_.Write(report);
}

PacketPtr SPI::Read() {
  utilities::Bytes report = RequestRead() ? channel_.Read() : utilities::Bytes(ReportSize);
  TraceReply(GetRole(), report);

  // Unlike on HID, these two kinds of frame also begin after the report id.
  const Role role = GetRole();
  if (!report.empty() && (role == Role::FirmwareVersion || role == Role::UniConnect)) {
    report.erase(report.begin());
  }
  return MakeReply(role, std::move(report));
}

void SPI::Lock() { SpiFacadeMutex().lock(); }

void SPI::Unlock() { SpiFacadeMutex().unlock(); }

}  // namespace zelmar::protocol::channel
