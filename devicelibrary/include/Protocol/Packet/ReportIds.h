#pragma once

#include <cstdint>

namespace zelmar::protocol {

// The byte that leads a report, in each direction.
struct ReportIds {
  std::uint8_t read = 0;
  std::uint8_t write = 0;
};

inline constexpr ReportIds ConfigReports{.read = 0x6A, .write = 0x6A};
inline constexpr ReportIds FirmwareLoadReports{.read = 0x68, .write = 0x66};
inline constexpr ReportIds FirmwareVersionReports{.read = 0x67, .write = 0x67};
inline constexpr ReportIds FileTransferReports{.read = 0x6C, .write = 0x6C};
inline constexpr ReportIds UniConnectReports{.read = 0xCC, .write = 0xCC};  // The frame's own first byte.

}  // namespace zelmar::protocol
