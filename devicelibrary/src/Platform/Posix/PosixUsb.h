#pragma once

#include <cerrno>

#include "Platform/Usb/Usb.h"

namespace zelmar::platform {

// USB is supported on Windows only. Here no device is ever present.
class PosixUsb final : public Usb {
 public:
  std::vector<Result<DeviceInterface>> ListInterfaces(const Guid&) override { return {}; }
  std::vector<DeviceEntry> ListDevices(const Guid&) override { return {}; }
  std::vector<std::unique_ptr<VideoInput>> ListVideoInputs() override { return {}; }

  Result<std::unique_ptr<DeviceWatch>> Watch(std::vector<Guid>, std::function<void(const InterfaceChange&)>) override {
    return std::make_unique<DeviceWatch>();
  }

  Result<std::unique_ptr<HidCollection>> OpenHid(const std::wstring&) override { return NoDevice; }
  Result<std::unique_ptr<WinUsbInterface>> OpenWinUsb(const std::wstring&) override { return NoDevice; }
  Result<std::unique_ptr<UsbHostController>> OpenHostController(const std::wstring&) override { return NoDevice; }
  Result<std::unique_ptr<UsbHub>> OpenHub(const std::wstring&) override { return NoDevice; }

 private:
  static constexpr Failure NoDevice{"open", ENODEV};
};

}  // namespace zelmar::platform
