#pragma once

#include <cstdint>
#include <span>

#include "Platform/Clock.h"
#include "Platform/Result.h"

namespace zelmar::platform {

struct HidIdentity {
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  std::uint16_t usagePage = 0;
  std::uint16_t usage = 0;
};

// The lengths that the collection declares, report id included; 0 for a kind of report that it does not have.
// The system refuses a transfer whose buffer has another length.
struct HidReportLengths {
  std::uint16_t input = 0;
  std::uint16_t output = 0;
  std::uint16_t feature = 0;
};

// One open HID top-level collection. Byte 0 of a report is its id.
// Transfers may run side by side, and none touches its buffer after it has returned. Each is cancelled at its
// time-out.
class HidCollection {
 public:
  virtual ~HidCollection() = default;

  virtual std::int64_t HandleValue() const = 0;
  virtual HidIdentity Identity() const = 0;
  virtual HidReportLengths ReportLengths() const = 0;

  virtual Result<> GetFeature(std::span<std::uint8_t> report, Duration timeout) = 0;
  virtual Result<> SetFeature(std::span<const std::uint8_t> report, Duration timeout) = 0;

  virtual Result<> ReadInput(std::span<std::uint8_t> report, Duration timeout) = 0;
  virtual Result<> WriteOutput(std::span<const std::uint8_t> report, Duration timeout) = 0;
};

}  // namespace zelmar::platform
