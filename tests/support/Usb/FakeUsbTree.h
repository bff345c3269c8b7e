#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Platform/Guid.h"
#include "Platform/Usb/Usb.h"
#include "support/Usb/FakeUsbDevice.h"

namespace zelmar::test {

// The USB service of the tests. It has no devices, except while a FakeUsbTree lives.
platform::Usb& FakeUsbService();

// What is plugged into the machine. Only one may live at a time; it unplugs everything when it ends.
//
//   FakeUsbTree usb;
//   const auto id = usb.Plug({.productId = 2, .route = {0, 2, 3}, .hid = {{0xFFA2, responder}}});
class FakeUsbTree {
 public:
  FakeUsbTree() = default;
  ~FakeUsbTree();

  FakeUsbTree(const FakeUsbTree&) = delete;
  FakeUsbTree& operator=(const FakeUsbTree&) = delete;

  // Both tell the watchers of each interface that arrives or leaves, and may be called from any thread, also by a
  // responder. Plug gives the container id. What was opened on a device fails for good once it is unplugged; plugged in
  // again, it is a new device that opens afresh.
  platform::Guid Plug(FakeUsbDevice device);
  void Unplug(const platform::Guid& containerId);

  static constexpr std::int64_t InjectedError = 31;

  // Makes an operation fail wherever the device path contains `where`. It is named as in the platform interfaces
  // ("OpenHid", "QueryPort", "ListInterfaces"; "OpenVideoInput"), or is the property "ContainerId" or "InstanceId".
  // Paths hold L"pid_0002" and the serial in lower case, L"col02" for a second HID collection, L"controller0" for a
  // host controller, and L"hub[0.2]" for the hub on port 2 of its root hub.
  void Fail(std::string operation, std::wstring where = {});
  void ClearFaults();

  // Of HID collections, WinUSB interfaces, hubs and host controllers.
  std::size_t OpenHandles() const;

  // How often an operation of the platform interfaces ("OpenHid", "OpenWinUsb") has been called, failures included.
  std::size_t Calls(const std::string& operation) const;
};

}  // namespace zelmar::test
