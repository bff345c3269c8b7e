/*
 * Sets up the monitors that find devices and gives applications access to what they find. Each
 * monitor starts with the same default USB products and reports its changes to the device list,
 * which does the rest on its own thread. In normal mode the constructor adds the monitors that the
 * options ask for and returns when their first scans have been handled. Mock directories go to the
 * file monitor and mock server sessions to the socket monitor, so simulated devices take the same
 * path as real ones.
 */
#include "Device/DeviceManager.h"

#include <algorithm>
#include <chrono>
#include <ostream>
#include <utility>

#include "Device/DeviceList.h"
#include "Network/Physical/FileConnectionMonitor.h"
#include "Network/Physical/SocketConnectionMonitor.h"
#include "Network/Physical/UDPSocketConnectionMonitor.h"
#include "Network/Physical/WindowsUsbConnectionMonitor.h"
#include "Network/Transport/UvcChannel.h"
#include "Platform/Clock.h"
#include "Platform/Service.h"
#include "Utilities/Console.h"
#include "Utilities/Format.h"
#include "Utilities/Logging/TraceAgent.h"

namespace zelmar {

namespace {

using network::physical::ConnectionMonitor;
using network::physical::ConnectionState;
using network::physical::ConnectionType;
using network::physical::FileConnectionMonitor;
using network::physical::SocketConnectionMonitor;
using network::physical::UDPSocketConnectionMonitor;
using network::physical::UsbProductId;
using network::physical::UvcProductInfo;
using network::physical::WindowsUsbConnectionMonitor;
using utilities::Format;
using utilities::PrintLine;

// Each id is paired with the one vendor id. A manufacturing id is the usual one with 0x8000 added,
// as 0x0104 and 0x8104; QORB7 and VISK8 have no such entry.
std::vector<UsbProductId> DefaultUsbProducts() {
  constexpr std::uint16_t ProductIds[] = {
      0x0001, 0x0002, 0x0003, 0x0004,  // QORB7, QORB5, QORB9 and the VEXA hub.
      0x8002, 0x8003, 0x8004,          // The last three in manufacturing.
      0x0104, 0x0204,                  // The VEXA bar and pod.
      0x8104, 0x8204,                  // The same in manufacturing.
      0x0011,                          // VISK8.
  };
  std::vector<UsbProductId> products;
  for (const std::uint16_t pid : ProductIds) {
    products.push_back({network::physical::MakerVendorId, pid});
  }
  return products;
}

// Takes the addresses in the order of the settings and stops at the first that connects. An empty
// list gives false.
bool ConnectToAnyAddress(UDPSocketConnectionMonitor& monitor, const platform::LinkSettings& link) {
  for (const std::string& address : link.deviceAddresses) {
    PrintLine("UDP trying connect on " + address);
    if (monitor.Connect({address, std::to_string(link.port)}, utilities::StandardOutputStream())) {
      PrintLine("UDP connected on " + address);
      return true;
    }
  }
  return false;
}

// The device may be booting together with the host.
void ConnectPatiently(UDPSocketConnectionMonitor& monitor, const platform::LinkSettings& link) {
  constexpr int Passes = 6;
  // The delay doubles after each failed pass: 500, 1000, 2000, 4000 and 8000 ms between the six
  // passes. An absent device thus blocks the caller for 15.5 seconds, besides the time that the
  // attempts themselves take.
  int delayMs = 500;
  for (int pass = 1; !ConnectToAnyAddress(monitor, link); ++pass) {
    if (pass == Passes) {
      PrintLine("UDP NOT connected");
      PrintLine("This is very bad if the SDK is on the RPI and trying to connect to MPSOC");
      return;
    }
    PrintLine(Format("UDP retrying in %d ms before attempt %d/%d", delayMs, pass + 1, Passes));
    platform::Sleep(std::chrono::milliseconds(delayMs));
    delayMs *= 2;
    PrintLine(Format("Next attempt will be after a delay of: %d ms", delayMs));
  }
}

// The file monitor is recognized by its class and lists its own cameras; a USB monitor is
// recognized by its type. Other monitors see no cameras.
std::vector<UvcProductInfo> ListCamerasSeenBy(const ConnectionMonitor& monitor) {
  if (const auto* files = dynamic_cast<const FileConnectionMonitor*>(&monitor)) {
    return files->ListUvcProducts();
  }
  return monitor.GetType() == ConnectionType::Usb ? network::transport::ListUvcProducts()
                                                  : std::vector<UvcProductInfo>();
}

}  // namespace

// devices_ is initialized with link_.port, so link_ has to be declared before it. The settings
// service is asked only if the options bring no link.
DeviceManager::DeviceManager(const Options& options)
    : link_(options.link ? *options.link : platform::Service<platform::LinkSettingsSource>::Get().Read()),
      devices_(std::make_unique<device::DeviceList>(static_cast<Publisher&>(*this), options.cleanMedia, link_.port)) {
  if (options.mode != Mode::WithoutMonitorsReleasingCom) {
    com_.KeepInitialized();
  }
  utilities::logging::TraceAgent::Instance().Initialize(options.traceCapacity, options.traceDebugPrint);
  if (options.mode == Mode::Normal) {
    StartMonitors(options);
  }
}

// The members then go in reverse order: the subscriptions, the monitors with their threads, and the devices.
DeviceManager::~DeviceManager() {
  // Comes first, so that whatever the monitors still report while they are being taken down is
  // skipped by the list and starts no device.
  devices_->BeginShutdown();
  if (auto* udp = FindMonitor<UDPSocketConnectionMonitor>()) {
    udp->Disconnect(utilities::StandardOutputStream());
  }
}

std::vector<std::shared_ptr<Device>> DeviceManager::GetDevices() { return devices_->GetDevices(); }

std::shared_ptr<Device> DeviceManager::GetDefaultDevice() { return devices_->GetDefaultDevice(); }

// A camera is generic if the monitor that sees it does not manage its vendor and product ids. The
// monitors are compared one by one, so a camera that two of them see appears twice.
std::vector<UvcProductInfo> DeviceManager::GetGenericUvcProducts() {
  std::vector<UvcProductInfo> unmanaged;
  for (const auto& monitor : monitors_) {
    const std::vector<UsbProductId> managed = monitor->GetManagedProducts();
    for (UvcProductInfo& camera : ListCamerasSeenBy(*monitor)) {
      if (std::ranges::count(managed, UsbProductId{camera.vid, camera.pid}) == 0) {
        unmanaged.push_back(std::move(camera));
      }
    }
  }
  return unmanaged;
}

// Reaches only the monitors that exist now. One that AddMockServerSession adds later begins with
// the default products.
void DeviceManager::AddManagedUvcProduct(const UvcProductInfo& product) {
  for (const auto& monitor : monitors_) {
    monitor->AddManagedUvcProduct({product.vid, product.pid});
  }
}

void DeviceManager::RemoveManagedUvcProduct(const UvcProductInfo& product) {
  for (const auto& monitor : monitors_) {
    monitor->RemoveManagedUvcProduct({product.vid, product.pid});
  }
}

// The result tells whether there is a file monitor, not whether the directory was accepted. Only
// an accepted one makes the next reader wait for a change; otherwise it would wait for nothing.
bool DeviceManager::AddMockDirectory(const std::filesystem::path& directory) {
  auto* files = FindMonitor<FileConnectionMonitor>();
  if (files != nullptr && files->AddDirectory(directory)) {
    devices_->ExpectChange();
  }
  return files != nullptr;
}

bool DeviceManager::RemoveMockDirectory(const std::filesystem::path& directory) {
  auto* files = FindMonitor<FileConnectionMonitor>();
  if (files != nullptr) {
    files->RemoveDirectory(directory);
  }
  return files != nullptr;
}

// Allows one session at a time and creates the socket monitor on first use. Later sessions reuse
// that monitor, so its Start must bear being called again. Since this waits for the queue, a
// device of the session is handled by the time it returns; for the same reason a listener, which
// runs on the queue's thread, must not call it.
bool DeviceManager::AddMockServerSession(std::ostream& log, const std::string& address, const std::string& port,
                                         const std::string& session) {
  auto* server = FindMonitor<SocketConnectionMonitor>();
  if (server == nullptr) {
    PrintLine("pushing a socket monitor in");
    server = &AddMonitor<SocketConnectionMonitor>(link_.eventBindHost);
  }
  if (server->IsConnected()) {
    log << "A mock client connection already exists.\n";
    return false;
  }
  // The devices of a broken session leave now: a first scan reports no departures, and they would keep the old client.
  server->OnConnectionsChanged();
  const bool connected = server->Connect({address, port, session}, log);
  ScanAndStart(*server);
  devices_->WaitForQueue();
  return connected;
}

void DeviceManager::GenerateMockDeviceFile(device::ProductType productType, const device::firmware::Version& version,
                                           device::firmware::BuildType buildType, const std::filesystem::path& path,
                                           std::uint32_t productId) {
  generator_.GenerateMockDeviceFile(productType, version, buildType, path, productId);
}

void DeviceManager::GenerateMockDeviceFileAlone(device::ProductType productType,
                                                const device::firmware::Version& version,
                                                device::firmware::BuildType buildType,
                                                const std::filesystem::path& path, std::uint32_t productId) {
  // A temporary generator does the work, so nothing is shared with generator_.
  protocol::channel::MockDeviceFileGenerator().GenerateMockDeviceFile(productType, version, buildType, path, productId);
}

// UDP comes last because connecting may block for many seconds, while the list already handles
// what the other scans found. The one wait at the end covers all the scans.
void DeviceManager::StartMonitors(const Options& options) {
  if (options.usb) {
    ScanAndStart(AddMonitor<WindowsUsbConnectionMonitor>());
  }
  if (options.file) {
    ScanAndStart(AddMonitor<FileConnectionMonitor>());
  }
  if (options.udp) {
    auto& udp = AddMonitor<UDPSocketConnectionMonitor>(link_.eventBindHost);
    ConnectPatiently(udp, link_);
    ScanAndStart(udp);
  }
  devices_->WaitForQueue();
}

// What the scan finds is queued before the monitor starts, so that no departure can overtake its arrival.
void DeviceManager::ScanAndStart(ConnectionMonitor& monitor) {
  devices_->AddScanned(monitor.RefreshConnections());
  monitor.Start();
}

// Subscribes while the monitor is not yet started, so none of its reports is missed. The monitor
// lives on the heap, so the returned reference stays valid when monitors_ grows.
template <typename Monitor, typename... Args>
Monitor& DeviceManager::AddMonitor(const Args&... args) {
  auto owned = std::make_unique<Monitor>(DefaultUsbProducts(), args...);
  Monitor& monitor = *owned;
  monitors_.push_back(std::move(owned));
  subscriptions_.push_back(
      monitor.Subscribe([this](const ConnectionState& state) { devices_->OnConnectionChanged(state); }));
  return monitor;
}

// Gives the first monitor of that class, or null if there is none, so a second one of the same
// class would never be found.
template <typename Monitor>
Monitor* DeviceManager::FindMonitor() const {
  for (const auto& monitor : monitors_) {
    if (auto* found = dynamic_cast<Monitor*>(monitor.get())) {
      return found;
    }
  }
  return nullptr;
}

}  // namespace zelmar
