#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Network/Physical/Connection.h"
#include "Network/Physical/UsbProductId.h"
#include "Network/Transport/UsbInterfaceHandles.h"
#include "Platform/Guid.h"

namespace zelmar::network::physical {

enum class UsbSpeed : std::uint32_t { Unknown = 0, Low = 1, Full = 2, High = 3, Super = 4, SuperPlus = 5 };

// The interfaces of one physical device as the system lists them, before any is opened.
struct UsbInterfaces {
  std::vector<std::wstring> hidCollections;  // Paths.
  std::vector<std::wstring> cameras;         // Instance ids.
  std::vector<std::wstring> bulkInterfaces;  // Paths.

  bool operator==(const UsbInterfaces&) const = default;
};

UsbInterfaces ListUsbInterfaces(const platform::Guid& containerId);

// One physical USB device. Its id is its container id as text, and its channels are its HID collections, then its
// cameras, then its WinUSB interfaces.
class UsbConnection final : public Connection {
 public:
  // `returnCount` tells it from a connection of the same device before it left and returned. An interface that
  // `handles` has open is taken from there, and one that this opens is put there, for the other connections of the
  // device: some interfaces serve only one handle at a time.
  UsbConnection(const platform::Guid& containerId, UsbProductId product, std::wstring serial = {},
                UsbSpeed speed = UsbSpeed::Unknown, std::uint32_t returnCount = 0,
                std::shared_ptr<transport::UsbInterfaceHandles> handles = nullptr);

  // For a device that `replaced` stood for until its interfaces changed, or while some of them could not be opened. The
  // channels that `replaced` has open for the interfaces that remain are taken over, not opened again, and the two ask
  // the same handles before they open one. A refresh keeps them in the same way.
  UsbConnection(const platform::Guid& containerId, UsbProductId product, std::wstring serial, UsbSpeed speed,
                const UsbConnection& replaced);

  const platform::Guid& GetContainerId() const { return containerId_; }
  UsbProductId GetProduct() const { return product_; }

  // The last part of the instance id; empty when that could not be read.
  const std::wstring& GetSerial() const { return serial_; }

  UsbSpeed GetSpeed() const { return speed_; }

  std::uint32_t GetReturnCount() const override { return returnCount_; }

  // Those that the last refresh to end listed: each of them it opened, or was refused.
  UsbInterfaces GetInterfaces() const;

  // Whether an interface of the last refresh could not be opened but may open later: another program held it, or it
  // was not ready yet. One that the system keeps for itself does not count.
  bool AwaitsInterfaces() const;

  // Also when the same number of channels has come from other interfaces.
  bool HasSameChannelsAs(const Connection& other) const override;

 private:
  ChannelList GetChannels(const ChannelList& previous) override;

  const platform::Guid containerId_;
  const UsbProductId product_;
  const std::wstring serial_;
  const UsbSpeed speed_;
  const std::uint32_t returnCount_;
  const std::shared_ptr<transport::UsbInterfaceHandles> handles_;  // May be null.

  mutable std::mutex mutex_;  // Guards interfaces_, awaited_ and takenOver_.
  UsbInterfaces interfaces_;
  std::size_t awaited_ = 0;  // Of interfaces_, those that may open at a later refresh.
  ChannelList takenOver_;    // Until the first refresh has them.
};

}  // namespace zelmar::network::physical
