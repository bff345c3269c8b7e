#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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

  // What the system gives for every operation on a handle whose device has been unplugged; ERROR_DEVICE_NOT_CONNECTED
  // (1167) unless told otherwise. The system documents no one code for it: ERROR_GEN_FAILURE (31) and ERROR_BAD_COMMAND
  // (22) are met as well, and tell no more than a device that refused one request.
  void FailUnpluggedWith(std::int64_t error);

  // Makes an operation fail wherever the device path contains `where`. It is named as in the platform interfaces
  // ("OpenHid", "QueryPort", "ListInterfaces"; "OpenVideoInput"), or is the property "ContainerId" or "InstanceId".
  // Paths hold L"pid_0002" and the serial in lower case, L"col02" for a second HID collection, L"controller0" for a
  // host controller, and L"hub[0.2]" for the hub on port 2 of its root hub.
  void Fail(std::string operation, std::wstring where = {});
  void ClearFaults();

  // Another program opens the interfaces whose path contains `where` without sharing them, until it lets go. Meanwhile
  // the system refuses to open a HID collection with a sharing violation, and a WinUSB interface, which serves one
  // handle at a time, with access denied. False, and nothing held, when a handle of ours has one of them open: then it
  // is the other program that is refused.
  bool HoldElsewhere(std::wstring where);
  void LetGo(const std::wstring& where);

  enum class Late {
    Unlisted,  // Not listed at all, as a function whose driver has not started.
    NotReady,  // Listed, but no handle can be opened on it; a camera is not among the video inputs yet.
  };

  // The interfaces whose path contains `where`, of devices plugged in now or later, are late until Ready, which tells
  // the watchers of those that arrive.
  void Delay(std::wstring where, Late how);
  void Ready(const std::wstring& where);

  // Leaves the interfaces whose path contains `where` out of the `count`-th listing from now that would name them, and
  // out of that one alone, as a reading taken while a function's driver restarts, or while it is disabled and enabled
  // again, does: HID collections and WinUSB interfaces from ListInterfaces, cameras from ListDevices. Nobody is told.
  // Replaces one that has not taken effect yet.
  void Unlist(std::size_t count, std::wstring where);

  // Whether the last Unlist has taken effect.
  bool Unlisted() const;
  // Drops an Unlist that has not taken effect.
  void CancelUnlist();

  // Of HID collections, WinUSB interfaces, hubs and host controllers; or only those on a path that contains `where`.
  std::size_t OpenHandles() const;
  std::size_t OpenHandles(const std::wstring& where) const;

  // The most handles of ours that were open at once on one interface of one plugged device, since the tree was made;
  // of those on a path that contains `where`.
  std::size_t PeakOpenHandles(const std::wstring& where) const;

  // Those that are still open on devices that were unplugged, even if they have been plugged in again since.
  std::size_t OpenHandlesOfUnpluggedDevices() const;

  // Opens of a WinUSB interface that the system refused because a handle of ours had it open.
  std::size_t RefusedWhileOpen() const;

  // Where a hook runs: at the `count`-th call from now of `operation` (or of any operation of the platform interfaces
  // and of the handles that they give) on a path that contains `where`. A list is called on its class, as in Calls.
  struct CallPoint {
    std::size_t count = 1;
    std::string operation;
    std::wstring where;
  };

  // Runs `action` once, at `point`, on the thread that makes the call and before the call is carried out, with no lock
  // of the tree held. So it can unplug and plug in, or refresh a connection, at a fixed point of what that thread does.
  // Replaces a hook that has not run yet.
  void At(CallPoint point, std::function<void()> action);

  // The system posts the news of an interface that arrives or leaves to the watching window later, when the change is
  // complete, in no order against other calls: a device may be gone, or back, well before its watchers hear of it.
  // From HoldNotifications on, the watchers hear of the changes only at DeliverNotifications, in the order in which
  // they happened. The tree delivers what it holds when it ends.
  void HoldNotifications();
  void DeliverNotifications();

  // The operation at which the last hook ran, and the path it was given; empty while it has not run.
  std::string HookedCall() const;

  // How often an operation of the platform interfaces ("OpenHid", "OpenWinUsb", "ListVideoInputs", "ListInterfaces")
  // has been called, failures included; of those that open, only those with a path that contains `where`, and of
  // "ListInterfaces" those of a class whose braced lower-case GUID text contains it.
  std::size_t Calls(const std::string& operation, const std::wstring& where = {}) const;
};

}  // namespace zelmar::test
