#pragma once

#include <memory>

#include "Network/Transport/BulkChannel.h"
#include "Protocol/Channel/Facade.h"

namespace zelmar::protocol::channel {

// A logical channel over a pair of bulk pipes. Named Loopback, it moves bare blocks of 512 bytes; under any other name
// it frames packets like HID reports. It does not carry UCP.
class UsbBulk final : public Facade {
 public:
  explicit UsbBulk(std::shared_ptr<network::transport::BulkChannel> channel);

  bool Write(const PacketPtr& packet) override;
  PacketPtr Read() override;

 private:
  Role GetReportRole() const;

  const std::shared_ptr<network::transport::BulkChannel> bulkChannel_;
};

}  // namespace zelmar::protocol::channel
