#pragma once

#include <array>
#include <cstdint>

// The structured values of the properties that describe a device and its links. Read them with Response::GetRecord.
namespace zelmar::device::configuration {

// "device_status". All zero when the reply had another length.
struct DeviceStatusValue {
  std::array<std::uint8_t, 16> bytes{};
};

// The first value of "zfwup": what the hub's own updater is to do.
enum ZfwupAction : std::uint8_t { StartParse = 3, UpdateBegin = 10 };

// "zfwup_stat": how far the hub's own updater has come. A reply that is too short decodes as the integer -1 instead.
struct ZfwupStatus {
  std::uint8_t gstat = 0;   // The status code of the parsing engine.
  std::uint8_t fwProg = 0;  // The progress of the whole update. 255 is complete.
  std::uint8_t comp = 0;    // What is being updated: 1 the first chip, 2 the second, 3 the bars.
  std::uint8_t state = 0;   // The step: 0 is idle, 11 done.
  std::uint8_t stProg = 0;  // The progress of that step.
  std::uint8_t currFile = 0;
  std::uint8_t totalFiles = 0;  // 0 when the firmware does not count files.

  friend bool operator==(const ZfwupStatus&, const ZfwupStatus&) = default;
};

// "block_transfer_info".
struct BlockTransferInfoResult {
  std::uint8_t firstInfo = 0;
  std::uint8_t secondInfo = 0;
  std::uint16_t size = 0;
  std::uint32_t value = 0;

  friend bool operator==(const BlockTransferInfoResult&, const BlockTransferInfoResult&) = default;
};

// "udp_info".
struct UdpInfoResult {
  std::uint16_t firstPort = 0;
  std::uint16_t secondPort = 0;
  std::uint32_t address = 0;  // IPv4, with the reply's first address byte in the top bits.

  friend bool operator==(const UdpInfoResult&, const UdpInfoResult&) = default;
};

}  // namespace zelmar::device::configuration
