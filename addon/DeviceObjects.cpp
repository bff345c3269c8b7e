#include "addon/DeviceObjects.h"

#include <utility>

#include "Utilities/ScopeExit.h"
#include "addon/WrappedDevice.h"

namespace zelmar::addon {

DeviceObjects::~DeviceObjects() {
  for (const Entry& entry : entries_) {
    entry.handle->Close();
  }
}

void DeviceObjects::Cover(Napi::Env env, const Devices& devices) {
  for (const std::shared_ptr<Device>& device : devices) {
    if (!Select([&device](const Device& known) { return IsSameDevice(known, *device); }).empty()) {
      continue;
    }
    const auto handle = std::make_shared<DeviceHandle>(device);
    utilities::ScopeExit closeEmitters([&handle] { handle->Close(); });
    Napi::ObjectReference object = Napi::Persistent(handle->NewInstance<WrappedDevice>(env).Value());
    entries_.push_back({handle, std::move(object)});
    closeEmitters.Dismiss();
  }
}

std::vector<Napi::Object> DeviceObjects::Select(const std::function<bool(const Device&)>& wanted) const {
  std::vector<Napi::Object> selected;
  for (const Entry& entry : entries_) {
    if (wanted(*entry.handle->Share())) {
      selected.push_back(entry.object.Value());
    }
  }
  return selected;
}

Napi::Value DeviceObjects::Find(Napi::Env env, const std::function<bool(const Device&)>& wanted) const {
  const std::vector<Napi::Object> selected = Select(wanted);
  return selected.empty() ? env.Null() : Napi::Value(selected.front());
}

}  // namespace zelmar::addon
