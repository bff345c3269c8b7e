#pragma once

#include <memory>

#include "Device/DeviceManager.h"
#include "support/SimulatedProduct.h"
#include "support/Usb/FakeAudioBar.h"
#include "support/Usb/FakeUsbTree.h"

namespace zelmar::test {

// A bar on USB, with the manager that has started it.
struct UsbBench {
  explicit UsbBench(const AudioBarModel& model) : bar(std::make_shared<FakeAudioBar>(model)) {}

  Device& Start() {
    PlugIn();
    manager = std::make_unique<DeviceManager>(DeviceManager::Options{.usb = true});
    device = AwaitOnlyDevice(*manager);
    return *device;
  }

  void PlugIn() { container = usb.Plug(bar->UsbDevice()); }
  void Unplug() { usb.Unplug(container); }

  std::vector<WireRequest> Writes() const {
    std::vector<WireRequest> requests = bar->Requests();
    std::erase_if(requests, [](const WireRequest& request) { return !request.isSet; });
    return requests;
  }

  const std::shared_ptr<FakeAudioBar> bar;
  FakeUsbTree usb;
  platform::Guid container{};
  std::unique_ptr<DeviceManager> manager;
  std::shared_ptr<Device> device;
};

}  // namespace zelmar::test
