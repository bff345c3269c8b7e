#include "Network/Physical/WindowsUsbConnectionMonitor.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "Network/Physical/UsbConnection.h"
#include "Network/Physical/UsbHubWalk.h"
#include "Network/Transport/DeviceGuid.h"
#include "Network/Transport/UsbClasses.h"
#include "Utilities/Console.h"
#include "Utilities/Exceptions.h"
#include "Utilities/Format.h"
#include "Utilities/Substrings.h"
#include "Utilities/Text.h"

namespace zelmar::network::physical {
namespace {

platform::Usb& SystemUsb() { return platform::Service<platform::Usb>::Get(); }

std::unique_ptr<platform::DeviceWatch> WatchUsbDevices(std::function<void(const platform::InterfaceChange&)> changed) {
  auto watch =
      SystemUsb().Watch({transport::UsbDeviceInterfaceClass, transport::BulkInterfaceClass}, std::move(changed));
  if (!watch.Ok()) {
    utilities::PrintLine(utilities::Format("%s() failed [Error: %x]\r", std::string(watch.Error().call).c_str(),
                                           static_cast<unsigned>(watch.Error().code)));
  }
  return std::move(watch).ValueOr(nullptr);
}

bool PathNames(const std::string& path, UsbProductId product) {
  return utilities::Contains(path, utilities::Format("vid_%04x", product.vid)) &&
         utilities::Contains(path, utilities::Format("pid_%04x", product.pid));
}

// Whether the device, or one of the interfaces that its connection lists, has left. Paths that differ only in case
// name the same interface.
bool HasLeft(const UsbConnection& known, const std::wstring& devicePath, const std::vector<std::wstring>& leftPaths) {
  const auto left = [&](const std::wstring& path) {
    return std::ranges::find(leftPaths, utilities::ToLower(path)) != leftPaths.end();
  };
  const UsbInterfaces interfaces = known.GetInterfaces();
  return left(devicePath) || std::ranges::any_of(interfaces.hidCollections, left) ||
         std::ranges::any_of(interfaces.bulkInterfaces, left);
}

std::wstring SerialOf(const std::wstring& instanceId) {
  const std::size_t separator = instanceId.find_last_of(L"\\/");
  return separator == std::wstring::npos ? instanceId : instanceId.substr(separator + 1);
}

}  // namespace

WindowsUsbConnectionMonitor::WindowsUsbConnectionMonitor(std::vector<UsbProductId> managedProducts)
    : ConnectionMonitor(ConnectionType::Usb, std::move(managedProducts)),
      releases_(handles_->SubscribeToReleases([this] { Wake(); })) {}

WindowsUsbConnectionMonitor::~WindowsUsbConnectionMonitor() { Shutdown(); }

void WindowsUsbConnectionMonitor::Start() {
  if (!watch_) {
    watch_ = WatchUsbDevices([this](const platform::InterfaceChange& change) {
      utilities::RunGuarded([&] { OnInterfaceChanged(change); });
    });
  }
  ConnectionMonitor::Start();
}

// The system tells of a departure only after the device has gone, and nothing orders that against a rescan under way:
// a rebuild may open an interface of the device that has come back in its place before its departure is heard of.
// That handle, which the connection of the departed device keeps, makes the system refuse the interface to the
// returned device's own connection. Once the last user of it has let go, a rescan repeats the opens of what that
// connection lacks, on handles of its own; it waits on nothing but the closing of the departed connection's handle.
// The thread sleeps until such a handle closes, whoever lets go of it.
void WindowsUsbConnectionMonitor::Run() {
  while (!WaitUntilWokenOrStopped()) {
    utilities::RunGuarded([this] {
      if (handles_->TakeReleasedBlockers()) {
        OnConnectionsChanged();
      }
    });
  }
  watch_.reset();
}

// The system tells of each interface that leaves, but a rescan waits for the changes to settle. A device that left may
// be back by then, under the same paths, as a new device on which the handles of the old one no longer work. So its
// handles are given out no more from the moment it leaves: an open that began before may have reached either device.
void WindowsUsbConnectionMonitor::OnInterfaceChanged(const platform::InterfaceChange& change) {
  if (!change.arrived) {
    std::optional<platform::Guid> containerId;
    {
      const std::lock_guard lock(leftMutex_);
      leftPaths_.push_back(utilities::ToLower(change.path));
      const auto device =
          std::ranges::find(devicePaths_, leftPaths_.back(), &std::pair<std::wstring, platform::Guid>::first);
      if (device != devicePaths_.end()) {
        containerId = device->second;
      }
    }
    if (containerId) {
      handles_->Forget(*containerId);
    }
  }
  OnConnectionsChanged();
}

std::vector<std::wstring> WindowsUsbConnectionMonitor::TakeLeftPaths() {
  const std::lock_guard lock(leftMutex_);
  return std::exchange(leftPaths_, {});
}

// Before anything of the device is opened, so that its departure is heard of from then on.
void WindowsUsbConnectionMonitor::NameDevice(const std::wstring& path, const platform::Guid& containerId) {
  const std::lock_guard lock(leftMutex_);
  std::erase_if(devicePaths_, [&](const auto& device) { return device.first == utilities::ToLower(path); });
  devicePaths_.emplace_back(utilities::ToLower(path), containerId);
}

std::shared_ptr<UsbConnection> WindowsUsbConnectionMonitor::FindKnown(const platform::Guid& containerId) const {
  const std::wstring id = transport::GuidToWideString(containerId);
  for (const auto& connection : GetKnownConnections()) {
    if (connection->GetId() == id) {
      return std::dynamic_pointer_cast<UsbConnection>(connection);
    }
  }
  return nullptr;
}

// Any device that comes or goes makes every device be scanned, so the devices are told apart before anything is
// opened. A known device keeps its connection, and with it the handles that it has open, unless its interfaces have
// changed or some of them could not be opened yet; then a new connection takes over the handles and opens the rest,
// and arrives if that gives it other channels. One that has left in the meantime is a new device: it is given a new
// connection of its own, and so leaves and arrives again.
std::shared_ptr<UsbConnection> WindowsUsbConnectionMonitor::Connect(const platform::DeviceInterface& device,
                                                                    UsbProductId product,
                                                                    const std::vector<std::wstring>& leftPaths) const {
  const platform::Guid& containerId = *device.device.containerId;
  const std::optional<std::wstring>& instanceId = device.device.instanceId;
  const std::wstring serial = instanceId ? SerialOf(*instanceId) : std::wstring();
  const std::shared_ptr<UsbConnection> known = FindKnown(containerId);
  const bool returned = known != nullptr && HasLeft(*known, device.path, leftPaths);
  const bool same = known != nullptr && !returned && known->GetProduct() == product && known->GetSerial() == serial;
  const bool unchanged = same && known->GetInterfaces() == ListUsbInterfaces(containerId);
  if (unchanged && !known->AwaitsInterfaces()) {
    return known;
  }
  // A device that is only waiting for an interface to open has not moved.
  const UsbSpeed speed = unchanged    ? known->GetSpeed()
                         : instanceId ? FindUsbDeviceOnHubs(product, serial)
                                      : UsbSpeed::Unknown;
  if (known == nullptr) {
    return std::make_shared<UsbConnection>(containerId, product, serial, speed, 0, handles_);
  }
  if (returned) {
    return std::make_shared<UsbConnection>(containerId, product, serial, speed, known->GetReturnCount() + 1, handles_);
  }
  return std::make_shared<UsbConnection>(containerId, product, serial, speed, *known);
}

ConnectionList WindowsUsbConnectionMonitor::Scan() {
  // Taken before the list, so that an interface that leaves while it is read is seen by the next scan.
  const std::vector<std::wstring> leftPaths = TakeLeftPaths();
  const std::vector<UsbProductId> products = GetManagedProducts();
  ConnectionList connections;
  for (const auto& entry : SystemUsb().ListInterfaces(transport::UsbDeviceInterfaceClass)) {
    if (!entry.Ok() || !entry->device.containerId) {
      continue;
    }
    const std::string path = utilities::WideToUtf8(entry->path);
    const auto product = std::ranges::find_if(products, [&](UsbProductId id) { return PathNames(path, id); });
    if (product != products.end()) {
      const platform::Guid& containerId = *entry->device.containerId;
      NameDevice(entry->path, containerId);
      std::shared_ptr<UsbConnection> connection = Connect(*entry, *product, leftPaths);
      for (const std::wstring& bulkPath : connection->GetInterfaces().bulkInterfaces) {
        NameDevice(bulkPath, containerId);
      }
      connections.push_back(std::move(connection));
    }
  }
  return connections;
}

}  // namespace zelmar::network::physical
