#include "Protocol/Channel/UsbBulk.h"

#include <algorithm>
#include <utility>

#include "Network/Transport/HidChannel.h"
#include "Protocol/Channel/UsbReport.h"

namespace zelmar::protocol::channel {
namespace {

constexpr std::size_t LoopbackBlockSize = 512;
constexpr std::size_t ReportSize = network::transport::HidChannel::ReportSize;

}  // namespace

UsbBulk::UsbBulk(std::shared_ptr<network::transport::BulkChannel> channel)
    : Facade(channel), bulkChannel_(std::move(channel)) {}

bool UsbBulk::Write(const PacketPtr& packet) {
  const bool loopback = NameContains(names::Loopback);
  utilities::Bytes request =
      loopback ? packet->frame : WithReportId(GetReportRole(), bulkChannel_->GetProductId(), packet->frame);
  request.resize(std::max(request.size(), loopback ? LoopbackBlockSize : ReportSize));
  TraceRequest(GetRole(), request);
  return bulkChannel_->Write(request);
}

PacketPtr UsbBulk::Read() {
  utilities::Bytes reply = bulkChannel_->Read();
  TraceReply(GetRole(), reply);
  return MakeReply(NameContains(names::Loopback) ? Role::FirmwareLoad : GetReportRole(), std::move(reply));
}

Role UsbBulk::GetReportRole() const {
  const Role role = GetRole();
  return role == Role::UniConnect ? Role::None : role;
}

}  // namespace zelmar::protocol::channel
