#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Usb/Usb.h"
#include "support/Usb/FakeUsbDevice.h"

// The inside of FakeUsbTree, shared by the files of this folder.
namespace zelmar::test::bus {

using Route = std::vector<std::uint32_t>;

struct PluggedDevice {
  const FakeUsbDevice description;  // With its defaults filled in.
  std::atomic<bool> present = true;
  std::atomic<bool> winUsbOpen = false;  // Plugging it in again makes a new device, which can be opened anew.
  std::atomic<std::size_t> openHandles = 0;
};

// An open of a WinUSB interface that a handle of ours has open.
void CountRefusalWhileOpen();

using DevicePtr = std::shared_ptr<PluggedDevice>;

std::vector<DevicePtr> Devices();

// What the system says to an open that it refuses for want of access.
constexpr platform::Failure AccessDenied{"CreateFile", 5};

// The failure of `operation`, if one was injected for the path or the device has gone.
std::optional<platform::Failure> FaultOf(std::string_view operation, const std::wstring& path,
                                         const DevicePtr& device = nullptr);

// Runs a hook that waits for this call, and counts the call towards it.
void Reach(std::string_view operation, const std::wstring& path);

// Counts as an open handle while it lives.
class Handle {
 public:
  explicit Handle(std::wstring path, DevicePtr device = nullptr);
  ~Handle();

  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  std::uint32_t Value() const { return value_; }
  std::optional<platform::Failure> Fault(std::string_view operation) const {
    Reach(operation, path_);
    return FaultOf(operation, path_, device_);
  }

 private:
  const std::wstring path_;
  const DevicePtr device_;
  const std::uint32_t value_;
};

std::unique_ptr<platform::HidCollection> OpenHid(const std::wstring& path, const DevicePtr& device, std::size_t index);
platform::Result<std::unique_ptr<platform::WinUsbInterface>> OpenWinUsb(const std::wstring& path,
                                                                        const DevicePtr& device);
std::unique_ptr<platform::VideoInput> MakeVideoInput(const std::wstring& path, const DevicePtr& device);

std::vector<std::wstring> HostControllerPaths();
std::unique_ptr<platform::UsbHostController> OpenHostController(const std::wstring& path);
std::unique_ptr<platform::UsbHub> OpenHub(const std::wstring& path);  // Null when there is no such hub.

}  // namespace zelmar::test::bus
