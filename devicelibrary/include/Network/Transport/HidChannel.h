#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Network/Transport/Channel.h"
#include "Network/Transport/UsbInterfaceHandles.h"
#include "Network/Transport/UsbInterfaceRefusal.h"
#include "Platform/Guid.h"
#include "Platform/Usb/HidCollection.h"
#include "Utilities/Bytes.h"

namespace zelmar::network::transport {

// Tells what a collection carries. A device may have collections on other pages too.
enum class UsagePage : std::uint16_t {
  Telephony = 0x000B,
  Consumer = 0x000C,
  Firmware = 0xFFA0,
  Configuration = 0xFFA2,
  UniConnect = 0xFFCC,
};

// One HID top-level collection of a device. It moves reports, of which the first byte is the report id: as input and
// output reports on the UniConnect page, and as feature reports on every other. A report has the length that the
// collection declares, which for our devices is 64.
class HidChannel final : public Channel {
 public:
  static constexpr std::uint32_t ReportSize = 64;

  // `path` names the collection, so that a channel that is open can be told from one to open.
  explicit HidChannel(std::unique_ptr<platform::HidCollection> collection, std::wstring path = {});

  std::uint32_t GetMaxWriteSize() const override { return ReportSize; }
  std::uint32_t GetMaxReadSize() const override { return ReportSize; }

  const std::wstring& GetPath() const { return path_; }
  std::uint16_t GetProductId() const { return collection_->Identity().productId; }
  UsagePage GetUsagePage() const { return UsagePage{collection_->Identity().usagePage}; }

  // The length of every report that Write sends.
  std::size_t GetWriteLength() const { return writeLength_; }

  // Gives the whole report, and never fewer than 64 bytes. After a failure or a time-out that is `reportId` and 63
  // zeros.
  utilities::Bytes Read(std::uint8_t reportId);

  // Sends one report, padded with zeros to its length. A longer one is sent only if all beyond is zeros.
  bool Write(utilities::ByteView report);

  // Whether the system has refused a transfer because the device is no longer connected. It stays so.
  bool FoundDeviceGone() const { return deviceGone_; }

  // For users that must not take each other's replies. The channel itself never locks it.
  std::mutex& ExchangeMutex() { return exchangeMutex_; }

 private:
  bool UsesInterruptReports() const { return GetUsagePage() == UsagePage::UniConnect; }
  void NoteOutcome(const platform::Result<>& transfer);

  const std::unique_ptr<platform::HidCollection> collection_;
  const std::wstring path_;
  const std::size_t readLength_;
  const std::size_t writeLength_;
  std::mutex exchangeMutex_;
  std::atomic<bool> deviceGone_ = false;
};

// The HID collections of one physical device, in the system's order, those that name no device included.
std::vector<std::wstring> ListHidCollections(const platform::Guid& containerId);

// Opens the HID collections `listed` of one physical device, as ListHidCollections gave them, leaving out those that
// cannot be opened, which are added to `refused` when it is given. A channel in `open` for one of them is taken as it
// is, and else one that `handles` has open, when it is given.
std::vector<std::shared_ptr<HidChannel>> GetHidChannelList(const platform::Guid& containerId,
                                                           const std::vector<std::wstring>& listed,
                                                           const std::vector<std::shared_ptr<Channel>>& open,
                                                           UsbInterfaceRefusals* refused, UsbInterfaceHandles* handles);

// Lists the HID collections of one physical device, and opens what it can of them.
std::vector<std::shared_ptr<HidChannel>> GetHidChannelList(const platform::Guid& containerId);

}  // namespace zelmar::network::transport
