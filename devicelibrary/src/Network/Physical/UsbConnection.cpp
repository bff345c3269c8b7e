/*
 * Keeps the channels of one USB device, told by its container id, over its HID, camera and bulk
 * interfaces. GetChannels lists the interfaces, passes what is already open to the three channel
 * lists, and then records, under mutex_, the listing and how many refused interfaces may open
 * later. GetInterfaces and AwaitsInterfaces read that record, from which a monitor decides whether
 * to keep the connection or to build one that takes over from it.
 */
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
                             UsbSpeed speed, std::uint32_t returnCount,
                             std::shared_ptr<transport::UsbInterfaceHandles> handles)
    : Connection(ConnectionType::Usb, transport::GuidToWideString(containerId)),
      containerId_(containerId),
      product_(product),
      serial_(std::move(serial)),
      speed_(speed),
      returnCount_(returnCount),
      handles_(std::move(handles)) {
  RefreshChannels();
}

// Continues `replaced`: it shares its handles_, keeps its return count, and holds its cached
// channels in takenOver_ until GetChannels offers them as already open.
UsbConnection::UsbConnection(const platform::Guid& containerId, UsbProductId product, std::wstring serial,
                             UsbSpeed speed, const UsbConnection& replaced)
    : Connection(ConnectionType::Usb, transport::GuidToWideString(containerId)),
      containerId_(containerId),
      product_(product),
      serial_(std::move(serial)),
      speed_(speed),
      returnCount_(replaced.GetReturnCount()),
      handles_(replaced.handles_),
      takenOver_(replaced.GetCachedChannels()) {
  RefreshChannels();
}

UsbInterfaces UsbConnection::GetInterfaces() const {
  const std::lock_guard lock(mutex_);
  return interfaces_;
}

bool UsbConnection::AwaitsInterfaces() const {
  const std::lock_guard lock(mutex_);
  return awaited_ > 0;
}

bool UsbConnection::HasSameChannelsAs(const Connection& other) const {
  const auto* usb = dynamic_cast<const UsbConnection*>(&other);
  // Each GetInterfaces call copies under its own connection's lock and lets go before it returns,
  // so the locks of the two connections are not held together here.
  return usb == this ||
         (usb != nullptr && usb->GetInterfaces() == GetInterfaces() && Connection::HasSameChannelsAs(other));
}

// One listing serves the whole refresh, and is what it records: an interface that a second reading lacked would
// otherwise be recorded, but neither opened nor awaited, and no later rescan would find anything to open. The record
// changes with the refresh's outcome, once its opens have ended.
ChannelList UsbConnection::GetChannels(const ChannelList& previous) {
  const UsbInterfaces listed = ListUsbInterfaces(containerId_);
  ChannelList open = previous;
  {
    const std::lock_guard lock(mutex_);
    // The exchange empties takenOver_, so one refresh alone gets the replaced connection's
    // channels, and those it does not reuse are not kept alive here.
    const ChannelList takenOver = std::exchange(takenOver_, {});
    open.insert(open.end(), takenOver.begin(), takenOver.end());
  }
  ChannelList channels;
  transport::UsbInterfaceRefusals refused;
  const auto append = [&](const auto& more) { channels.insert(channels.end(), more.begin(), more.end()); };
  append(transport::GetHidChannelList(containerId_, listed.hidCollections, open, &refused, handles_.get()));
  append(transport::GetUvcChannelList(containerId_, listed.cameras, open, &refused, handles_.get()));
  append(transport::GetBulkChannelList(containerId_, listed.bulkInterfaces, open, &refused, handles_.get()));
  {
    // The lock is taken again just to record the outcome. During the opens above it is free, so
    // other threads can still read the earlier record without waiting for them.
    const std::lock_guard lock(mutex_);
    interfaces_ = listed;
    // Of three refusals of which one may open later, this counts 1, and AwaitsInterfaces gives
    // true. Refusals that are final do not count, so they cause no further attempts.
    awaited_ = static_cast<std::size_t>(std::ranges::count_if(refused, transport::MayOpenLater));
  }
  return channels;
}

}  // namespace zelmar::network::physical
