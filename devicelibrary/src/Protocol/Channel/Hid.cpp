#include "Protocol/Channel/Hid.h"

#include <utility>

#include "Protocol/Channel/UsbReport.h"

namespace zelmar::protocol::channel {
namespace {

using network::transport::HidChannel;

// Whether all that lies beyond the report is padding. In a configuration or UCP frame every byte counts, even a zero.
bool FitsReport(Role role, utilities::ByteView request, std::size_t reportLength) {
  if (request.size() <= reportLength) {
    return true;
  }
  return role != Role::Config && role != Role::UniConnect && utilities::AllZero(request.subspan(reportLength));
}

}  // namespace

Hid::Hid(std::shared_ptr<HidChannel> channel) : Facade(channel), hidChannel_(std::move(channel)) {}

bool Hid::Write(const PacketPtr& packet) {
  const Role role = GetRole();
  // The first byte of a UCP frame doubles as the report id.
  const utilities::Bytes request =
      role == Role::UniConnect ? packet->frame : WithReportId(role, hidChannel_->GetProductId(), packet->frame);
  TraceRequest(role, request);
  return FitsReport(role, request, hidChannel_->GetWriteLength()) && hidChannel_->Write(request);
}

PacketPtr Hid::Read() {
  const Role role = GetRole();
  utilities::Bytes report = hidChannel_->Read(ReportIdsOf(role).read);
  TraceReply(role, report);
  return MakeReply(role, std::move(report));
}

void Hid::Lock() {
  if (IsShared()) {
    hidChannel_->ExchangeMutex().lock();
  }
}

void Hid::Unlock() {
  if (IsShared()) {
    hidChannel_->ExchangeMutex().unlock();
  }
}

}  // namespace zelmar::protocol::channel
