#include <windows.h>

// With this first, the property keys below are defined and not only declared.
#include <initguid.h>

#include <devpkey.h>
#include <setupapi.h>

#include <array>
#include <bit>

#include "Platform/Windows/DeviceSet.h"
#include "Platform/Windows/Usb/WindowsUsb.h"

namespace zelmar::platform {
namespace {

DeviceSet OpenDeviceSet(const GUID& deviceClass, DWORD flags) {
  return AdoptDeviceSet(SetupDiGetClassDevsW(&deviceClass, nullptr, nullptr, DIGCF_PRESENT | flags));
}

bool ReadProperty(HDEVINFO set, SP_DEVINFO_DATA& device, const DEVPROPKEY& key, void* value, DWORD size) {
  DEVPROPTYPE type = DEVPROP_TYPE_EMPTY;
  return SetupDiGetDevicePropertyW(set, &device, &key, &type, static_cast<BYTE*>(value), size, nullptr, 0) != FALSE;
}

DeviceEntry ReadDevice(HDEVINFO set, SP_DEVINFO_DATA& device) {
  DeviceEntry entry;
  GUID containerId{};
  if (ReadProperty(set, device, DEVPKEY_Device_ContainerId, &containerId, sizeof containerId)) {
    entry.containerId = std::bit_cast<Guid>(containerId);
  }
  std::array<wchar_t, 2048> instanceId{};
  if (ReadProperty(set, device, DEVPKEY_Device_InstanceId, instanceId.data(), sizeof instanceId - sizeof(wchar_t))) {
    entry.instanceId = instanceId.data();
  }
  return entry;
}

Result<DeviceInterface> ReadInterface(HDEVINFO set, SP_DEVICE_INTERFACE_DATA& data) {
  constexpr std::string_view Call = "SetupDiGetDeviceInterfaceDetail";
  using Detail = SP_DEVICE_INTERFACE_DETAIL_DATA_W;

  DWORD size = 0;
  if (!SetupDiGetDeviceInterfaceDetailW(set, &data, nullptr, 0, &size, nullptr) &&
      GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
    return LastFailure(Call);
  }

  // The path runs on past the end of the first record, and the spare one terminates it.
  std::vector<Detail> detail(size / sizeof(Detail) + 2);
  detail.front().cbSize = sizeof(Detail);
  SP_DEVINFO_DATA device{.cbSize = sizeof(SP_DEVINFO_DATA)};
  if (!SetupDiGetDeviceInterfaceDetailW(set, &data, detail.data(), size, nullptr, &device)) {
    return LastFailure(Call);
  }
  const wchar_t* path = detail.front().DevicePath;
  return DeviceInterface{.path = path, .device = ReadDevice(set, device)};
}

}  // namespace

std::vector<Result<DeviceInterface>> WindowsUsb::ListInterfaces(const Guid& interfaceClass) {
  const auto guid = std::bit_cast<GUID>(interfaceClass);
  const DeviceSet set = OpenDeviceSet(guid, DIGCF_DEVICEINTERFACE);
  std::vector<Result<DeviceInterface>> interfaces;
  for (DWORD index = 0, failures = 0; set && failures < MaxEnumerationFailures; ++index) {
    SP_DEVICE_INTERFACE_DATA data{.cbSize = sizeof(SP_DEVICE_INTERFACE_DATA)};
    if (SetupDiEnumDeviceInterfaces(set.get(), nullptr, &guid, index, &data)) {
      interfaces.push_back(ReadInterface(set.get(), data));
    } else if (GetLastError() == ERROR_NO_MORE_ITEMS) {
      break;
    } else {
      interfaces.emplace_back(LastFailure("SetupDiEnumDeviceInterfaces"));
      ++failures;
    }
  }
  return interfaces;
}

std::vector<DeviceEntry> WindowsUsb::ListDevices(const Guid& setupClass) {
  const DeviceSet set = OpenDeviceSet(std::bit_cast<GUID>(setupClass), 0);
  std::vector<DeviceEntry> devices;
  for (SP_DEVINFO_DATA& device : DevicesOf(set)) {
    devices.push_back(ReadDevice(set.get(), device));
  }
  return devices;
}

}  // namespace zelmar::platform
