#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Guid.h"
#include "Platform/Result.h"
#include "Platform/Usb/HidCollection.h"
#include "Platform/Usb/UsbHub.h"
#include "Platform/Usb/VideoInput.h"
#include "Platform/Usb/WinUsbInterface.h"

namespace zelmar::platform {

// A device that is present. A property that could not be read is absent.
struct DeviceEntry {
  std::optional<Guid> containerId;  // Shared by all the functions of one physical device.
  std::optional<std::wstring> instanceId;
};

struct DeviceInterface {
  std::wstring path;
  DeviceEntry device;
};

// One interface that arrived or left, named by its path as the system gives it, which may differ in case from the
// path that ListInterfaces gives.
struct InterfaceChange {
  std::wstring path;
  bool arrived = false;
};

// Keeps change notifications coming. Its destructor returns once the last call of the handler has ended.
class DeviceWatch {
 public:
  virtual ~DeviceWatch() = default;
};

// The operating system's USB devices. Callable from any thread.
class Usb {
 public:
  virtual ~Usb() = default;

  // The present interfaces of a class, in the system's order. One that could not be read appears as its failure.
  virtual std::vector<Result<DeviceInterface>> ListInterfaces(const Guid& interfaceClass) = 0;

  // The present devices of a setup class, in the system's order.
  virtual std::vector<DeviceEntry> ListDevices(const Guid& setupClass) = 0;

  // Calls `changed`, on another thread, for each interface of these classes that arrives or leaves from now on.
  // `changed` must not throw.
  virtual Result<std::unique_ptr<DeviceWatch>> Watch(std::vector<Guid> interfaceClasses,
                                                     std::function<void(const InterfaceChange&)> changed) = 0;

  virtual Result<std::unique_ptr<HidCollection>> OpenHid(const std::wstring& path) = 0;
  virtual Result<std::unique_ptr<WinUsbInterface>> OpenWinUsb(const std::wstring& path) = 0;
  virtual Result<std::unique_ptr<UsbHostController>> OpenHostController(const std::wstring& path) = 0;
  virtual Result<std::unique_ptr<UsbHub>> OpenHub(const std::wstring& path) = 0;

  // The video capture devices. COM must be running.
  virtual std::vector<std::unique_ptr<VideoInput>> ListVideoInputs() = 0;
};

}  // namespace zelmar::platform
