#include "Network/Physical/UsbConnection.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "Network/Transport/BulkChannel.h"
#include "Network/Transport/DeviceGuid.h"
#include "Network/Transport/HidChannel.h"
#include "Network/Transport/UvcChannel.h"

namespace zelmar::network::physical {

UsbInterfaces ListUsbInterfaces(const platform::Guid& containerId) {
  return {.hidCollections = transport::ListHidCollections(containerId),
          .cameras = transport::ListCameraDevices(containerId),
          .bulkInterfaces = transport::ListBulkInterfaces(containerId)};
}

UsbConnection::UsbConnection(const platform::Guid& containerId, UsbProductId product, std::wstring serial,
                             UsbSpeed speed, std::uint32_t returnCount)
    : Connection(ConnectionType::Usb, transport::GuidToWideString(containerId)),
      containerId_(containerId),
      product_(product),
      serial_(std::move(serial)),
      speed_(speed),
      returnCount_(returnCount) {
  RefreshChannels();
}

UsbConnection::UsbConnection(const platform::Guid& containerId, UsbProductId product, std::wstring serial,
                             UsbSpeed speed, const UsbConnection& replaced)
    : Connection(ConnectionType::Usb, transport::GuidToWideString(containerId)),
      containerId_(containerId),
      product_(product),
      serial_(std::move(serial)),
      speed_(speed),
      returnCount_(replaced.GetReturnCount()),
      takenOver_(replaced.GetCachedChannels()) {
  RefreshChannels();
}

UsbInterfaces UsbConnection::GetInterfaces() const {
  const std::lock_guard lock(mutex_);
  return interfaces_;
}

bool UsbConnection::LacksBulkChannel() const {
  const ChannelList channels = GetCachedChannels();
  const auto bulk = std::ranges::count(channels, transport::ChannelType::Bulk, &transport::Channel::GetType);
  return static_cast<std::size_t>(bulk) < GetInterfaces().bulkInterfaces.size();
}

bool UsbConnection::HasSameChannelsAs(const Connection& other) const {
  const auto* usb = dynamic_cast<const UsbConnection*>(&other);
  return usb == this ||
         (usb != nullptr && usb->GetInterfaces() == GetInterfaces() && Connection::HasSameChannelsAs(other));
}

ChannelList UsbConnection::GetChannels() {
  ChannelList open;
  {
    const std::lock_guard lock(mutex_);
    interfaces_ = ListUsbInterfaces(containerId_);
    open = std::exchange(takenOver_, {});
  }
  ChannelList channels;
  const auto append = [&](const auto& more) { channels.insert(channels.end(), more.begin(), more.end()); };
  append(transport::GetHidChannelList(containerId_, open));
  append(transport::GetUvcChannelList(containerId_));
  append(transport::GetBulkChannelList(containerId_, open));
  return channels;
}

}  // namespace zelmar::network::physical
