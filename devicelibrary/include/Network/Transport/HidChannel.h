#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "Network/Transport/Channel.h"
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

// One HID top-level collection of a device. It moves reports of 64 bytes, of which the first is the report id: as
// input and output reports on the UniConnect page, and as feature reports on every other.
class HidChannel final : public Channel {
 public:
  static constexpr std::uint32_t ReportSize = 64;

  explicit HidChannel(std::unique_ptr<platform::HidCollection> collection);

  std::uint32_t GetMaxWriteSize() const override { return ReportSize; }
  std::uint32_t GetMaxReadSize() const override { return ReportSize; }

  std::uint16_t GetProductId() const { return collection_->Identity().productId; }
  UsagePage GetUsagePage() const { return UsagePage{collection_->Identity().usagePage}; }

  // Always gives a whole report. After a failure or a time-out that is `reportId` and 63 zeros.
  utilities::Bytes Read(std::uint8_t reportId);

  // Sends the first 64 bytes, padded with zeros if there are fewer.
  bool Write(utilities::ByteView report);

  // For users that must not take each other's replies. The channel itself never locks it.
  std::mutex& ExchangeMutex() { return exchangeMutex_; }

 private:
  bool UsesInterruptReports() const { return GetUsagePage() == UsagePage::UniConnect; }

  const std::unique_ptr<platform::HidCollection> collection_;
  std::mutex exchangeMutex_;
};

// Opens the HID collections of one physical device. The list ends at the first that cannot be opened.
std::vector<std::shared_ptr<HidChannel>> GetHidChannelList(const platform::Guid& containerId);

}  // namespace zelmar::network::transport
