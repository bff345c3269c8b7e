#include "support/SimulatedProduct.h"

#include <future>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "Network/Transport/FileChannel.h"
#include "support/Eventually.h"

namespace zelmar::test {
namespace {

using device::command::ResponsePtr;
using network::transport::FileChannel;

void Require(bool condition, const char* failure) {
  if (!condition) {
    throw std::runtime_error(failure);
  }
}

}  // namespace

ResponsePtr Await(const std::function<void(device::command::ResponseCallback)>& operation) {
  const auto answer = std::make_shared<std::promise<ResponsePtr>>();
  std::future<ResponsePtr> response = answer->get_future();
  operation([answer](ResponsePtr given) { answer->set_value(std::move(given)); });
  Require(response.wait_for(Patience) == std::future_status::ready, "The operation did not answer.");
  return response.get();
}

ResponsePtr Get(Device& device, const std::string& name, const std::vector<int>& values) {
  return Await([&](const auto& done) { device.GetProperty(name, values, done); });
}

ResponsePtr Set(Device& device, const std::string& name, const std::vector<int>& values) {
  return Await([&](const auto& done) { device.SetProperty(name, values, done); });
}

std::shared_ptr<Device> AwaitOnlyDevice(DeviceManager& manager) {
  std::vector<std::shared_ptr<Device>> devices;
  Require(Eventually([&] { return (devices = manager.GetDevices()).size() == 1; }), "The device was not found.");
  return devices.front();
}

SimulatedProduct::SimulatedProduct(const ProductFile& file)
    : path_(folder_.Path() / file.name),
      manager_(std::make_unique<DeviceManager>(DeviceManager::Options{.file = true})) {
  manager_->GenerateMockDeviceFile(file.type, file.version, file.buildType, path_, CameraProductId);
  Patch(file.patch);
  if (file.type == device::ProductType::GenericUvc) {
    manager_->AddManagedUvcProduct({network::physical::MakerVendorId, CameraProductId, {}});
  }

  // Once its arrival has been published, a test that subscribes hears only of what it brings about itself.
  std::atomic<bool> published = false;
  const auto subscription = manager_->Subscribe([&published](const std::string&) { published = true; });
  manager_->AddMockDirectory(folder_.Path());
  Require(Eventually([&] { return published.load(); }), "The device was not found.");
  device_ = AwaitOnlyDevice(*manager_);
}

nlohmann::json SimulatedProduct::Document() const {
  return nlohmann::json::parse(FileChannel(path_).ReadAll().value());
}

void SimulatedProduct::Patch(const std::string& json) const {
  FileChannel file(path_);
  const FileChannel::Lock lock = file.LockFile();
  nlohmann::json document = Document();
  document.merge_patch(nlohmann::json::parse(json));
  Require(file.WriteAll(document.dump(2)), "The device file could not be written.");
}

void SimulatedProduct::Unplug() const { Require(FileChannel(path_).TakeAway(), "The device file is not there."); }

void SimulatedProduct::PlugIn() const { Require(FileChannel(path_).PutBack(), "The device file was not away."); }

}  // namespace zelmar::test
