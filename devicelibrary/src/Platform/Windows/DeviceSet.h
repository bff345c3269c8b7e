#pragma once

#include <windows.h>

#include <setupapi.h>

#include <vector>

#include "Platform/Windows/SystemCalls.h"

namespace zelmar::platform {

using DeviceSet = Owned<HDEVINFO, SetupDiDestroyDeviceInfoList>;

// A set that fails at every index never reports its end.
inline constexpr unsigned MaxEnumerationFailures = 64;

// Null for the result of a call that failed.
inline DeviceSet AdoptDeviceSet(HDEVINFO set) { return DeviceSet(set == INVALID_HANDLE_VALUE ? nullptr : set); }

// The elements that can be read. A null set has none.
inline std::vector<SP_DEVINFO_DATA> DevicesOf(const DeviceSet& set) {
  std::vector<SP_DEVINFO_DATA> devices;
  for (DWORD index = 0, failures = 0; set && failures < MaxEnumerationFailures; ++index) {
    SP_DEVINFO_DATA device{.cbSize = sizeof(SP_DEVINFO_DATA)};
    if (SetupDiEnumDeviceInfo(set.get(), index, &device)) {
      devices.push_back(device);
    } else if (GetLastError() == ERROR_NO_MORE_ITEMS) {
      break;
    } else {
      ++failures;
    }
  }
  return devices;
}

}  // namespace zelmar::platform
