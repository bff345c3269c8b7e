#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Device/DeviceManager.h"
#include "support/Eventually.h"
#include "support/Peers/FakeAudioBar.h"
#include "support/Peers/FakeCamera.h"
#include "support/SimulatedProduct.h"
#include "support/Usb/FakeUsbTree.h"

namespace zelmar::test {

// A fake on USB, with the manager that has started it.
class UsbBenchBase {
 public:
  Device& Start(const DeviceManager::Options& options = {.usb = true}) {
    PlugIn();
    manager = std::make_unique<DeviceManager>(options);
    device = AwaitOnlyDevice(*manager);
    return *device;
  }

  void PlugIn() { container = usb.Plug(describe_()); }
  void Unplug() { usb.Unplug(container); }

  // Leaves, and returns when the device has noticed.
  void Vanish() {
    Unplug();
    EXPECT_TRUE(Eventually([this] { return !device->IsConnected(); }));
  }

  void Replug() {
    Vanish();
    PlugIn();
  }

  FakeUsbTree usb;
  platform::Guid container{};
  std::unique_ptr<DeviceManager> manager;
  std::shared_ptr<Device> device;

 protected:
  explicit UsbBenchBase(std::function<FakeUsbDevice()> describe) : describe_(std::move(describe)) {}

 private:
  const std::function<FakeUsbDevice()> describe_;
};

// Each kind of bench ends its manager first, since the handlers that a test has given to the fake may use the bench.

struct UsbBench : UsbBenchBase {
  explicit UsbBench(const AudioBarModel& model)
      : UsbBenchBase([this] { return bar->UsbDevice(); }), bar(std::make_shared<FakeAudioBar>(model)) {}
  ~UsbBench() { manager.reset(); }

  std::vector<WireRequest> Writes() const {
    std::vector<WireRequest> requests = bar->Requests();
    std::erase_if(requests, [](const WireRequest& request) { return !request.isSet; });
    return requests;
  }

  const std::shared_ptr<FakeAudioBar> bar;
};

struct CameraBench : UsbBenchBase {
  CameraBench() : UsbBenchBase([this] { return camera->UsbDevice(); }) {}
  ~CameraBench() { manager.reset(); }

  const std::shared_ptr<FakeCamera> camera = std::make_shared<FakeCamera>();
};

}  // namespace zelmar::test
