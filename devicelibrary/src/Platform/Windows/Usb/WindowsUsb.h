#pragma once

#include "Platform/Usb/Usb.h"

namespace zelmar::platform {

// The members are defined in this folder, one file for each family of system calls.
class WindowsUsb final : public Usb {
 public:
  std::vector<Result<DeviceInterface>> ListInterfaces(const Guid& interfaceClass) override;
  std::vector<DeviceEntry> ListDevices(const Guid& setupClass) override;
  Result<std::unique_ptr<DeviceWatch>> Watch(std::vector<Guid> interfaceClasses,
                                             std::function<void(const InterfaceChange&)> changed) override;
  Result<std::unique_ptr<HidCollection>> OpenHid(const std::wstring& path) override;
  Result<std::unique_ptr<WinUsbInterface>> OpenWinUsb(const std::wstring& path) override;
  Result<std::unique_ptr<UsbHostController>> OpenHostController(const std::wstring& path) override;
  Result<std::unique_ptr<UsbHub>> OpenHub(const std::wstring& path) override;
  std::vector<std::unique_ptr<VideoInput>> ListVideoInputs() override;
};

}  // namespace zelmar::platform
