/*
 * Picks the property that identifies a product, and makes ids from a generic camera's USB
 * connection or from a response.
 */
#include "Device/DeviceId.h"

#include "Network/Physical/UsbConnection.h"
#include "Protocol/Channel/ChannelNames.h"
#include "Utilities/Text.h"

namespace zelmar::device {

std::string IdPropertyOf(ProductType product) {
  if (IsCamera(product)) {
    return "camera_serial_number";
  }
  return product == ProductType::Qorb7 ? "box_address" : "serial_number";
}

// A serial 123 and a transport named Cam give 123(Cam). A connection that is not USB, or has no
// Config channel, gives an empty id.
std::wstring GenericCameraId(const protocol::connection::Facade& usb) {
  const auto* connection = dynamic_cast<const network::physical::UsbConnection*>(usb.GetConnection().get());
  const auto channel = usb.FindChannel(protocol::channel::names::Config);
  if (connection == nullptr || channel == nullptr) {
    return {};
  }
  return connection->GetSerial() + L"(" + channel->GetTransport()->GetName() + L")";
}

std::wstring IdentifierIn(const command::Response& response) {
  return response.Ok() ? utilities::Utf8ToWide(response.text) : std::wstring();
}

}  // namespace zelmar::device
