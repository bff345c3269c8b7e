/*
 * Derives host controllers and hubs from the routes of the plugged devices, without storing a
 * tree. A hub is a route cut short, and its ports are the steps that follow. Each query goes
 * through the current devices again, so the answers change as devices come and go. A caller goes
 * from a controller's path to the name of its root hub, opens that, and follows the names of child
 * hubs down to a device.
 */
#include <algorithm>
#include <utility>

#include "support/Usb/FakeUsbBus.h"

namespace zelmar::test::bus {
namespace {

using platform::Result;
using utilities::Bytes;

constexpr std::uint8_t SerialNumberIndex = 3;
constexpr std::uint16_t EnglishUs = 0x0409;
constexpr std::wstring_view ControllerPrefix = LR"(\\?\controller)";

// The route {0, 2, 1} gives "hub[0.2.1]". OpenHub compares against the same text, so a name from a
// parent hub leads to its child. The route must not be empty.
std::wstring HubName(const Route& route) {
  std::wstring name;
  for (const std::uint32_t step : route) {
    name += (name.empty() ? L"hub[" : L".") + std::to_wstring(step);
  }
  return name + L"]";
}

// The devices whose routes begin with `route`.
std::vector<DevicePtr> DevicesAlong(const Route& route) {
  std::vector<DevicePtr> devices = Devices();
  std::erase_if(devices, [&](const DevicePtr& device) {
    // The whole of `route` must have matched. {0, 1} keeps devices at {0, 1} and {0, 1, 3}, and
    // drops one at {0, 2}.
    return std::ranges::mismatch(route, device->description.route).in1 != route.end();
  });
  return devices;
}

class FakeHub final : public platform::UsbHub {
 public:
  FakeHub(const std::wstring& path, Route route) : handle_(path), route_(std::move(route)) {}

  Result<std::uint32_t> CountPorts() override {
    std::uint32_t count = 0;
    for (const DevicePtr& device : DevicesAlong(route_)) {
      // The highest port in use serves as the number of ports: devices on 1 and 4 make 4. No
      // device may be plugged at the hub's own route, for `at` would throw.
      count = std::max(count, device->description.route.at(route_.size()));
    }
    return Answer("CountPorts", count);
  }

  Result<platform::UsbPort> QueryPort(std::uint32_t port) override {
    platform::UsbPort attached;
    if (const DevicePtr device = DeviceOn(port)) {
      attached = {.connected = true,
                  .speed = device->description.speed,
                  .vendorId = device->description.vendorId,
                  .productId = device->description.productId,
                  .serialNumberIndex = SerialNumberIndex};
    } else if (!DevicesAlong(RouteTo(port)).empty()) {
      // No device sits on the port itself, but a route continues through it, so there must be a
      // hub.
      attached = {.connected = true, .isHub = true};
    }
    return Answer("QueryPort", attached);
  }

  Result<platform::SuperSpeedFlags> QuerySuperSpeed(std::uint32_t port) override {
    const DevicePtr device = DeviceOn(port);
    return Answer("QuerySuperSpeed", device ? device->description.superSpeed : platform::SuperSpeedFlags{});
  }

  Result<std::wstring> ChildHubName(std::uint32_t port) override {
    // A name is given for any port. If no hub is there, opening it finds nothing.
    return Answer("ChildHubName", HubName(RouteTo(port)));
  }

  Result<Bytes> ReadDescriptor(std::uint32_t port, const platform::UsbDescriptorRequest& request) override {
    using Type = platform::UsbDescriptorType;
    const DevicePtr device = DeviceOn(port);
    // Only the index that QueryPort reports, in US English, leads to the serial number. Other
    // strings fail.
    const bool isSerial =
        request.type == Type::String && request.index == SerialNumberIndex && request.languageId == EnglishUs;
    if (!device || !(isSerial || request.type == Type::Configuration)) {
      return platform::Failure{"ReadDescriptor"};
    }
    // Plug has filled in the serial descriptor, so it can be dereferenced.
    Bytes descriptor = isSerial ? *device->description.serialDescriptor : device->description.configurationDescriptor;
    descriptor.resize(std::min<std::size_t>(descriptor.size(), request.length));
    return Answer("ReadDescriptor", descriptor);
  }

 private:
  // `value` is worked out before the hook runs, so a hook that unplugs a device changes the next
  // answer and not this one.
  template <typename T>
  Result<T> Answer(std::string_view operation, T value) const {
    const auto fault = handle_.Fault(operation);
    return fault ? Result<T>(*fault) : value;
  }

  Route RouteTo(std::uint32_t port) const {
    Route route = route_;
    route.push_back(port);
    return route;
  }

  DevicePtr DeviceOn(std::uint32_t port) const {
    const std::vector<DevicePtr> devices = DevicesAlong(RouteTo(port));
    // A device further down the route means that the port holds a hub, so the whole route has to
    // be equal.
    return !devices.empty() && devices.front()->description.route == RouteTo(port) ? devices.front() : nullptr;
  }

  const Handle handle_;
  const Route route_;
};

class FakeHostController final : public platform::UsbHostController {
 public:
  // A number must follow the prefix, or `stoul` throws.
  explicit FakeHostController(const std::wstring& path)
      : handle_(path), number_(static_cast<std::uint32_t>(std::stoul(path.substr(ControllerPrefix.size())))) {}

  Result<std::wstring> RootHubName() override {
    const auto fault = handle_.Fault("RootHubName");
    return fault ? Result<std::wstring>(*fault) : HubName({number_});
  }

 private:
  const Handle handle_;
  const std::uint32_t number_;
};

}  // namespace

std::vector<std::wstring> HostControllerPaths() {
  std::vector<std::wstring> paths;
  for (const DevicePtr& device : Devices()) {
    // Controllers are numbered without gaps: a single device on controller 2 brings 0, 1 and 2
    // into being.
    while (paths.size() <= device->description.route.front()) {
      paths.push_back(std::wstring(ControllerPrefix) + std::to_wstring(paths.size()));
    }
  }
  return paths;
}

std::unique_ptr<platform::UsbHostController> OpenHostController(const std::wstring& path) {
  return std::make_unique<FakeHostController>(path);
}

std::unique_ptr<platform::UsbHub> OpenHub(const std::wstring& path) {
  for (const DevicePtr& device : Devices()) {
    Route route = device->description.route;
    // The device's own port is dropped first, then one step at a time: {0, 1, 3} offers hub[0.1]
    // and hub[0].
    for (route.pop_back(); !route.empty(); route.pop_back()) {
      if (path == LR"(\\.\)" + HubName(route)) {
        return std::make_unique<FakeHub>(path, route);
      }
    }
  }
  return nullptr;
}

}  // namespace zelmar::test::bus
