#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Network/Physical/ConnectionMonitor.h"
#include "Network/Physical/UsbConnection.h"
#include "Network/Transport/UsbInterfaceHandles.h"
#include "Platform/Usb/Usb.h"
#include "Utilities/Event/Subscription.h"

namespace zelmar::network::physical {

// Finds the USB devices of the managed products, and rescans whenever the system reports that a USB device has come or
// gone. It can be used on any system, but finds devices only on Windows.
class WindowsUsbConnectionMonitor final : public ConnectionMonitor {
 public:
  explicit WindowsUsbConnectionMonitor(std::vector<UsbProductId> managedProducts);
  ~WindowsUsbConnectionMonitor() override;

  // Returns once changes are being watched for. If they cannot be, it says so on standard output.
  void Start() override;

 private:
  void Run() override;
  ConnectionList Scan() override;

  void OnInterfaceChanged(const platform::InterfaceChange& change);
  std::vector<std::wstring> TakeLeftPaths();
  void NameDevice(const std::wstring& path, const platform::Guid& containerId);

  std::shared_ptr<UsbConnection> FindKnown(const platform::Guid& containerId) const;
  std::shared_ptr<UsbConnection> Connect(const platform::DeviceInterface& device, UsbProductId product,
                                         const std::vector<std::wstring>& leftPaths) const;

  // Shared by every connection that this makes, which outlive it.
  const std::shared_ptr<transport::UsbInterfaceHandles> handles_ = std::make_shared<transport::UsbInterfaceHandles>();
  // Wakes Run when a handle that a departed device kept may have closed.
  const utilities::event::Subscription releases_;

  // Before the watch, whose handler uses them.
  std::mutex leftMutex_;                 // Guards leftPaths_ and devicePaths_.
  std::vector<std::wstring> leftPaths_;  // In lower case: the interfaces that have left since the last scan began.
  // In lower case: the paths of the devices and of their WinUSB interfaces, with their container ids.
  std::vector<std::pair<std::wstring, platform::Guid>> devicePaths_;

  std::unique_ptr<platform::DeviceWatch> watch_;  // Made by Start, and ended by Run when the monitor is stopped.
};

}  // namespace zelmar::network::physical
