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

std::unique_ptr<platform::DeviceWatch> WatchUsbDevices(std::function<void()> changed) {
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

std::wstring SerialOf(const std::wstring& instanceId) {
  const std::size_t separator = instanceId.find_last_of(L"\\/");
  return separator == std::wstring::npos ? instanceId : instanceId.substr(separator + 1);
}

}  // namespace

WindowsUsbConnectionMonitor::WindowsUsbConnectionMonitor(std::vector<UsbProductId> managedProducts)
    : ConnectionMonitor(ConnectionType::Usb, std::move(managedProducts)) {}

WindowsUsbConnectionMonitor::~WindowsUsbConnectionMonitor() { Shutdown(); }

void WindowsUsbConnectionMonitor::Start() {
  if (!watch_) {
    watch_ = WatchUsbDevices([this] { utilities::RunGuarded([this] { OnConnectionsChanged(); }); });
  }
  ConnectionMonitor::Start();
}

void WindowsUsbConnectionMonitor::Run() {
  WaitUntilStopped();
  watch_.reset();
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
// opened. A known device keeps its connection, and with it the handles that it has open, unless it still lacks one of
// its WinUSB interfaces.
std::shared_ptr<Connection> WindowsUsbConnectionMonitor::Connect(const platform::Guid& containerId,
                                                                 UsbProductId product,
                                                                 const std::optional<std::wstring>& instanceId) const {
  const std::wstring serial = instanceId ? SerialOf(*instanceId) : std::wstring();
  const std::shared_ptr<UsbConnection> known = FindKnown(containerId);
  if (known != nullptr && known->GetProduct() == product && known->GetSerial() == serial &&
      known->GetInterfaces() == ListUsbInterfaces(containerId) && !known->LacksBulkChannel()) {
    return known;
  }
  const UsbSpeed speed = instanceId ? FindUsbDeviceOnHubs(product, serial) : UsbSpeed::Unknown;
  if (known != nullptr) {
    return std::make_shared<UsbConnection>(containerId, product, serial, speed, *known);
  }
  return std::make_shared<UsbConnection>(containerId, product, serial, speed);
}

ConnectionList WindowsUsbConnectionMonitor::Scan() {
  const std::vector<UsbProductId> products = GetManagedProducts();
  ConnectionList connections;
  for (const auto& entry : SystemUsb().ListInterfaces(transport::UsbDeviceInterfaceClass)) {
    if (!entry.Ok() || !entry->device.containerId) {
      continue;
    }
    const std::string path = utilities::WideToUtf8(entry->path);
    const auto product = std::ranges::find_if(products, [&](UsbProductId id) { return PathNames(path, id); });
    if (product != products.end()) {
      connections.push_back(Connect(*entry->device.containerId, *product, entry->device.instanceId));
    }
  }
  return connections;
}

}  // namespace zelmar::network::physical
