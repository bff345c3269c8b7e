#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Device/Device.h"
#include "Device/Firmware/Firmware.h"
#include "Device/ProductType.h"
#include "Network/Physical/ConnectionMonitor.h"
#include "Network/Physical/UvcProductInfo.h"
#include "Platform/Com.h"
#include "Platform/LinkSettings.h"
#include "Protocol/Mock/MockDeviceFileGenerator.h"
#include "Utilities/Event/Publisher.h"

namespace zelmar {

namespace device {
class DeviceList;
}

// Watches the sources of devices, and turns what it finds there into Device objects. It publishes "device-added" and
// "device-removed", on a thread of its own, whenever GetDevices has something new to tell.
//
// One thread uses it, though a subscriber may also ask for the devices.
class DeviceManager : private utilities::event::Publisher<std::string> {
 public:
  enum class Mode : std::uint32_t {
    Normal = 0,
    WithoutMonitorsReleasingCom = 1,  // The only mode in which COM does not stay initialised after the manager.
    WithoutMonitors = 2,
  };

  struct Options {
    bool usb = false;
    bool file = false;
    bool udp = false;
    bool cleanMedia = false;          // A starting device may remove its stale media device entries from the system.
    std::uint16_t traceCapacity = 0;  // 0 turns tracing off.
    bool traceDebugPrint = false;
    Mode mode = Mode::Normal;
    std::optional<platform::LinkSettings> link{};  // In place of the installation's.
  };

  // Returns once the devices of the first scan have been started. With `udp` and no device on the network, that takes
  // more than 15 s.
  explicit DeviceManager(const Options& options);

  // Shuts every device down, and waits for a firmware load that cannot be cancelled. Not to be called by a subscriber.
  ~DeviceManager();

  DeviceManager(const DeviceManager&) = delete;
  DeviceManager& operator=(const DeviceManager&) = delete;

  using Publisher::Subscribe;

  // The devices that are connected or expected back in a moment. Waits up to 2 s for changes under way.
  std::vector<std::shared_ptr<Device>> GetDevices();

  // The first device ever found, or the first of the last GetDevices; null without any. Waits likewise.
  std::shared_ptr<Device> GetDefaultDevice();

  // The cameras that are present but not managed, and so are not devices.
  std::vector<network::physical::UvcProductInfo> GetGenericUvcProducts();
  void AddManagedUvcProduct(const network::physical::UvcProductInfo& product);
  void RemoveManagedUvcProduct(const network::physical::UvcProductInfo& product);

  // Both are false when the manager does not watch files.
  bool AddMockDirectory(const std::filesystem::path& directory);
  bool RemoveMockDirectory(const std::filesystem::path& directory);

  // Opens a session with a mock device server, and starts its devices. Says on `log` how that went.
  bool AddMockServerSession(std::ostream& log, const std::string& address, const std::string& port,
                            const std::string& session);

  // See MockDeviceFileGenerator.
  void GenerateMockDeviceFile(device::ProductType productType, const device::firmware::Version& version,
                              device::firmware::BuildType buildType, const std::filesystem::path& path,
                              std::uint32_t productId);

  // The same without a manager, and so without its count of the product ids that have been picked.
  static void GenerateMockDeviceFileAlone(device::ProductType productType, const device::firmware::Version& version,
                                          device::firmware::BuildType buildType, const std::filesystem::path& path,
                                          std::uint32_t productId);

 private:
  void StartMonitors(const Options& options);
  void ScanAndStart(network::physical::ConnectionMonitor& monitor);

  template <typename Monitor, typename... Args>
  Monitor& AddMonitor(const Args&... args);

  template <typename Monitor>
  Monitor* FindMonitor() const;

  platform::ComScope com_;
  const platform::LinkSettings link_;
  protocol::channel::MockDeviceFileGenerator generator_;
  const std::unique_ptr<device::DeviceList> devices_;
  std::vector<std::unique_ptr<network::physical::ConnectionMonitor>> monitors_;
  std::vector<utilities::event::Subscription> subscriptions_;
};

}  // namespace zelmar
