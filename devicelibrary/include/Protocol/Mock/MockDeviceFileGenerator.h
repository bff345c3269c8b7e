#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>

#include "Device/Firmware/Firmware.h"
#include "Device/ProductType.h"

namespace zelmar::protocol::channel {

// Writes the smallest file that describes a simulated device. The device fills in the rest when it needs it.
class MockDeviceFileGenerator {
 public:
  // The file's name refines the product: "dual" makes a dual-qorb of a QORB7, "qorb7s" a QORB7S of a QORB9, and
  // "hub-4-2-lab.json" a hub with four bars and two pods. Only a generic camera uses the product id; 0 picks the next.
  //
  // Does nothing if the file exists or is not named *.json. Never throws: failures go to standard output.
  void GenerateMockDeviceFile(device::ProductType productType, const device::firmware::Version& version,
                              device::firmware::BuildType buildType, const std::filesystem::path& path,
                              std::uint32_t productId);

 private:
  std::atomic<std::uint32_t> lastProductId_ = 32;
};

}  // namespace zelmar::protocol::channel
