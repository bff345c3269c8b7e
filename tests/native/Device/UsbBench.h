#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "Device/DeviceManager.h"
#include "support/Eventually.h"
#include "support/Peers/FakeAudioBar.h"
#include "support/SimulatedProduct.h"
#include "support/Usb/FakeUsbTree.h"

namespace zelmar::test {

// A bar on USB, with the manager that has started it.
struct UsbBench {
  explicit UsbBench(const AudioBarModel& model) : bar(std::make_shared<FakeAudioBar>(model)) {}

  Device& Start(const DeviceManager::Options& options = {.usb = true}) {
    PlugIn();
    manager = std::make_unique<DeviceManager>(options);
    device = AwaitOnlyDevice(*manager);
    return *device;
  }

  void PlugIn() { container = usb.Plug(bar->UsbDevice()); }
  void Unplug() { usb.Unplug(container); }

  // Leaves, and is back as soon as the device has noticed.
  void Replug() {
    Unplug();
    EXPECT_TRUE(Eventually([this] { return !device->IsConnected(); }));
    PlugIn();
  }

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
