#pragma once

#include <napi.h>

#include <functional>
#include <memory>
#include <vector>

#include "addon/DeviceHandle.h"

namespace zelmar::addon {

// The device objects that one run of a manager has handed out: one for each device id, in the order of their making.
// It keeps them alive, so that a device that comes back is the same object.
class DeviceObjects {
 public:
  using Devices = std::vector<std::shared_ptr<Device>>;

  DeviceObjects() = default;
  DeviceObjects(const DeviceObjects&) = delete;
  DeviceObjects& operator=(const DeviceObjects&) = delete;

  // Closes the handle of each, and lets go of them.
  ~DeviceObjects();

  // Makes the objects that are missing.
  void Cover(Napi::Env env, const Devices& devices);

  std::vector<Napi::Object> Select(const std::function<bool(const Device&)>& wanted) const;

  // The first that Select would give, or null.
  Napi::Value Find(Napi::Env env, const std::function<bool(const Device&)>& wanted) const;

 private:
  struct Entry {
    std::shared_ptr<DeviceHandle> handle;
    Napi::ObjectReference object;
  };

  std::vector<Entry> entries_;
};

// An id may change while it is being compared, so the same object counts too.
inline bool IsSameDevice(const Device& one, const Device& other) {
  return &one == &other || one.GetDeviceId() == other.GetDeviceId();
}

}  // namespace zelmar::addon
