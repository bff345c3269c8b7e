#pragma once

#include <memory>

#include "Network/Transport/HidChannel.h"
#include "Protocol/Channel/Facade.h"

namespace zelmar::protocol::channel {

// A logical channel over a HID collection. Each packet travels in one report.
class Hid final : public Facade {
 public:
  explicit Hid(std::shared_ptr<network::transport::HidChannel> channel);

  // Refuses a frame that does not fit a report.
  bool Write(const PacketPtr& packet) override;
  PacketPtr Read() override;
  bool IsDeviceGone() override { return hidChannel_->FoundDeviceGone(); }

  // A real lock on the UniConnect collection only, where several agents read from one stream of replies.
  void Lock() override;
  void Unlock() override;

 private:
  bool IsShared() const { return hidChannel_->GetUsagePage() == network::transport::UsagePage::UniConnect; }

  const std::shared_ptr<network::transport::HidChannel> hidChannel_;
};

}  // namespace zelmar::protocol::channel
