#include "Device/Command/Support.h"

#include <algorithm>

namespace zelmar::device::command {

bool FirmwareVersionRange::Contains(firmware::Version version) const {
  version = firmware::WithoutDevelopmentOffset(version);
  return min <= version && version < max;
}

bool Support::Admits(const firmware::Firmware& device, network::transport::ChannelType transport) const {
  const bool whitelisted = !buildWhitelist || std::ranges::count(*buildWhitelist, device.version.build) > 0;
  return whitelisted && products.Contains(device.productType) && builds.Contains(device.buildType) &&
         versions.Contains(device.version) && (transports.IsEmpty() || transports.Contains(transport));
}

}  // namespace zelmar::device::command
