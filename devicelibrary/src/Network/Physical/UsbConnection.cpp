#include "Network/Physical/UsbConnection.h"

#include <utility>

#include "Network/Transport/BulkChannel.h"
#include "Network/Transport/DeviceGuid.h"
#include "Network/Transport/HidChannel.h"
#include "Network/Transport/UvcChannel.h"

namespace zelmar::network::physical {

UsbConnection::UsbConnection(const platform::Guid& containerId, UsbProductId product, std::wstring serial,
                             UsbSpeed speed)
    : Connection(ConnectionType::Usb, transport::GuidToWideString(containerId)),
      containerId_(containerId),
      product_(product),
      serial_(std::move(serial)),
      speed_(speed) {
  RefreshChannels();
}

ChannelList UsbConnection::GetChannels() {
  ChannelList channels;
  const auto append = [&](const auto& more) { channels.insert(channels.end(), more.begin(), more.end()); };
  append(transport::GetHidChannelList(containerId_));
  append(transport::GetUvcChannelList(containerId_));
  append(transport::GetBulkChannelList(containerId_));
  return channels;
}

}  // namespace zelmar::network::physical
