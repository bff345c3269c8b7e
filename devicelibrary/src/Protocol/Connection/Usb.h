#pragma once

#include <memory>

#include "Network/Physical/UsbConnection.h"
#include "Protocol/Connection/Facade.h"

namespace zelmar::protocol::connection {

// A USB device. Its HID collections and bulk pipes are used only if it is one of ours.
class Usb final : public Facade {
 public:
  explicit Usb(std::shared_ptr<network::physical::UsbConnection> connection);

  // By the USB ids alone. Whatever another vendor makes counts as a generic camera.
  device::ProductType GetProductType() const override;

  // Manufacturing firmware has product ids of its own. Any other id tells nothing.
  device::firmware::BuildType GetFirmwareBuildType() const override;

 private:
  void AssignChannels();
  void AssignCameraChannels();

  const std::shared_ptr<network::physical::UsbConnection> usbConnection_;
};

}  // namespace zelmar::protocol::connection
