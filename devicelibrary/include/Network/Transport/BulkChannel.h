#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Network/Transport/Channel.h"
#include "Network/Transport/UsbInterfaceHandles.h"
#include "Network/Transport/UsbInterfaceRefusal.h"
#include "Platform/Guid.h"
#include "Platform/Usb/WinUsbInterface.h"
#include "Utilities/Bytes.h"

namespace zelmar::network::transport {

struct BulkPipes {
  platform::UsbPipe in;
  platform::UsbPipe out;
};

// A pair of bulk pipes on a device's WinUSB interface. It moves one USB packet at a time.
// On a device without such a pair both sizes are 0 and every transfer fails.
class BulkChannel final : public Channel {
 public:
  // The whole of what a read gives when nothing arrived.
  static constexpr std::uint8_t NothingRead = 0xFF;

  // `path` names the interface, so that a channel that is open can be told from one to open.
  explicit BulkChannel(std::unique_ptr<platform::WinUsbInterface> firstInterface, std::wstring path = {});

  std::uint32_t GetMaxWriteSize() const override { return pipes_.out.maxPacketSize; }
  std::uint32_t GetMaxReadSize() const override { return pipes_.in.maxPacketSize; }

  const std::wstring& GetPath() const { return path_; }

  // 0 when the device descriptor could not be read.
  std::uint16_t GetProductId() const { return productId_; }

  utilities::Bytes Read();

  // True when all of it was sent. No data, or more than a packet, is refused.
  bool Write(utilities::ByteView data);

 private:
  void FindPipes();
  platform::WinUsbInterface& PipeInterface() const { return associated_ ? *associated_ : *first_; }

  const std::unique_ptr<platform::WinUsbInterface> first_;
  const std::wstring path_;
  std::unique_ptr<platform::WinUsbInterface> associated_;  // Set when the pipes are not on the first interface.
  const std::uint16_t productId_;
  BulkPipes pipes_;
};

// The WinUSB interfaces of one physical device, in the system's order.
std::vector<std::wstring> ListBulkInterfaces(const platform::Guid& containerId);

// Opens the WinUSB interfaces `listed` of one physical device, as ListBulkInterfaces gave them, leaving out any that
// cannot be opened, which are added to `refused` when it is given. The system lets only one handle at a time use an
// interface, so a channel in `open` for one of them is taken as it is, and else one that `handles` has open, when it is
// given.
std::vector<std::shared_ptr<BulkChannel>> GetBulkChannelList(const platform::Guid& containerId,
                                                             const std::vector<std::wstring>& listed,
                                                             const std::vector<std::shared_ptr<Channel>>& open,
                                                             UsbInterfaceRefusals* refused,
                                                             UsbInterfaceHandles* handles);

// Lists the WinUSB interfaces of one physical device, and opens what it can of them.
std::vector<std::shared_ptr<BulkChannel>> GetBulkChannelList(const platform::Guid& containerId);

}  // namespace zelmar::network::transport
