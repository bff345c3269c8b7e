#include "Protocol/Connection/Usb.h"

#include <utility>
#include <vector>

#include "Protocol/Channel/Hid.h"
#include "Protocol/Channel/UsbBulk.h"
#include "Protocol/Channel/Uvc.h"

namespace zelmar::protocol::connection {
namespace {

using device::ProductType;
using device::firmware::BuildType;
using network::physical::MakerVendorId;
using network::transport::UsagePage;
namespace names = channel::names;

struct UsbProduct {
  std::uint32_t pid = 0;
  ProductType type = ProductType::Unknown;
  BuildType build = BuildType::Unknown;
};

constexpr UsbProduct OurProducts[] = {
    {0x0001, ProductType::Qorb7},
    {0x0002, ProductType::Qorb5},
    {0x0003, ProductType::Qorb9},
    {0x0004, ProductType::VexaHub},
    {0x0011, ProductType::Visk8},
    {0x8002, ProductType::Qorb5, BuildType::Manufacturing},
    {0x8003, ProductType::Qorb9, BuildType::Manufacturing},
    {0x8004, ProductType::VexaHub, BuildType::Manufacturing},
};

UsbProduct Identify(network::physical::UsbProductId id) {
  if (id.vid != MakerVendorId) {
    return {.type = ProductType::GenericUvc};
  }
  for (const UsbProduct& product : OurProducts) {
    if (product.pid == id.pid) {
      return product;
    }
  }
  return {};
}

std::vector<const char*> KeysOf(UsagePage page) {
  switch (page) {
    case UsagePage::Telephony:
      return {names::Headset};
    case UsagePage::Consumer:
      return {names::Control};
    case UsagePage::Firmware:
      return {names::FirmwareLoad, names::FirmwareVersion, names::FirmwareFile};
    case UsagePage::Configuration:
      return {names::Config};
    case UsagePage::UniConnect:
      return {names::UniConnect};
  }
  return {};
}

std::vector<const char*> CameraKeysOf(ProductType product) {
  if (product == ProductType::Visk8) {
    return {names::FirmwareLoad, names::FirmwareVersion, names::FirmwareFile, names::Config};
  }
  return {names::Config};
}

}  // namespace

Usb::Usb(std::shared_ptr<network::physical::UsbConnection> connection)
    : Facade(connection), usbConnection_(std::move(connection)) {
  if (usbConnection_->GetProduct().vid == MakerVendorId) {
    AssignChannels();
  }
  AssignCameraChannels();
}

ProductType Usb::GetProductType() const { return Identify(usbConnection_->GetProduct()).type; }

BuildType Usb::GetFirmwareBuildType() const { return Identify(usbConnection_->GetProduct()).build; }

void Usb::AssignChannels() {
  for (const auto& transport : usbConnection_->GetCachedChannels()) {
    if (const auto hid = std::dynamic_pointer_cast<network::transport::HidChannel>(transport)) {
      for (const char* key : KeysOf(hid->GetUsagePage())) {
        StoreChannel(key, std::make_shared<channel::Hid>(hid));
      }
    } else if (const auto bulk = std::dynamic_pointer_cast<network::transport::BulkChannel>(transport)) {
      StoreChannel(names::BulkTransfer, std::make_shared<channel::UsbBulk>(bulk));
    }
  }
}

// Where a device has both, the camera takes "config" from the HID collection.
void Usb::AssignCameraChannels() {
  for (const auto& transport : usbConnection_->GetCachedChannels()) {
    if (const auto camera = std::dynamic_pointer_cast<network::transport::UvcChannel>(transport)) {
      for (const char* key : CameraKeysOf(GetProductType())) {
        StoreChannel(key, std::make_shared<channel::Uvc>(camera));
      }
    }
  }
}

}  // namespace zelmar::protocol::connection
