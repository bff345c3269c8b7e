#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "Device/DeviceManager.h"
#include "support/TemporaryDirectory.h"

namespace zelmar::test {

// The response of an operation that answers through a callback, on whichever thread. Throws if none comes.
//
//   Await([&](auto done) { device.ResetAudioSettings(done); });
device::command::ResponsePtr Await(const std::function<void(device::command::ResponseCallback)>& operation);

device::command::ResponsePtr Get(Device& device, const std::string& name, const std::vector<int>& values = {});
device::command::ResponsePtr Set(Device& device, const std::string& name, const std::vector<int>& values);

// Throws if the manager does not come to list exactly one device.
std::shared_ptr<Device> AwaitOnlyDevice(DeviceManager& manager);

struct ProductFile {
  device::ProductType type = device::ProductType::Qorb5;
  std::string name = "device.json";  // It refines the product: see MockDeviceFileGenerator.
  device::firmware::Version version{9, 9, 9};
  device::firmware::BuildType buildType = device::firmware::BuildType::Release;
  std::string patch = "{}";  // JSON that is merged into the generated document.
};

// A simulated device in a private folder, found and started by a manager of its own.
//
//   SimulatedProduct bar({.type = ProductType::Qorb9, .patch = R"({"state": {"microphoneGain": 3}})"});
//   EXPECT_EQ(Get(*bar, "microphone_gain")->integer, 3);
class SimulatedProduct {
 public:
  static constexpr std::uint32_t CameraProductId = 77;  // A generic camera's, which the manager is told to manage.

  explicit SimulatedProduct(const ProductFile& file = {});

  Device& operator*() const { return *device_; }
  Device* operator->() const { return device_.get(); }
  const std::shared_ptr<Device>& Shared() const { return device_; }

  DeviceManager& Manager() const { return *manager_; }
  void DestroyManager() { manager_.reset(); }

  const std::filesystem::path& Path() const { return path_; }
  nlohmann::json Document() const;

  // Merges JSON into the document, safely while the device is in use.
  void Patch(const std::string& json) const;

  // The file leaves and returns. Neither waits for the manager to notice.
  void Unplug() const;
  void PlugIn() const;

 private:
  const TemporaryDirectory folder_;
  const std::filesystem::path path_;
  std::unique_ptr<DeviceManager> manager_;
  std::shared_ptr<Device> device_;
};

}  // namespace zelmar::test
