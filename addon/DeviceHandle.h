#pragma once

#include <napi.h>

#include <memory>
#include <string_view>
#include <vector>

#include "Device/Device.h"

namespace zelmar::addon {

class Emitter;

// JavaScript's hold on one device, shared by the device object and all its emitters. The application may keep those
// for ever; closing the handle cuts them all off from the device at once. For the JavaScript thread only.
class DeviceHandle : public std::enable_shared_from_this<DeviceHandle> {
 public:
  explicit DeviceHandle(std::shared_ptr<Device> device) : device_(std::move(device)) {}

  // For the constructor of a class that only native code may build: the handle that NewInstance is passing. Any other
  // call is refused with an Error that reads `refusal`.
  static std::shared_ptr<DeviceHandle> Receive(const Napi::CallbackInfo& info, const char* refusal);

  // Builds an object of such a class. Its constructor finds `arguments` from index 1 on.
  template <typename Wrapped>
  Wrapped& NewInstance(Napi::Env env, std::vector<napi_value> arguments = {}) {
    return *Wrapped::Unwrap(Construct(env, Wrapped::ClassName, std::move(arguments)));
  }

  bool IsOpen() const { return open_; }

  // Once the handle is closed, both throw what the application is to be told: that there is no active connection.
  void RequireOpen() const;
  Device& Get() const;

  // Whether the handle is open or not.
  const std::shared_ptr<Device>& Share() const { return device_; }

  // An emitter is attached for as long as it is open.
  void Attach(Emitter& emitter);
  void Detach(Emitter& emitter) noexcept;

  // Closes every attached emitter. May be repeated.
  void Close() noexcept;

 private:
  Napi::Object Construct(Napi::Env env, std::string_view className, std::vector<napi_value> arguments);

  const std::shared_ptr<Device> device_;
  std::vector<Emitter*> emitters_;
  bool open_ = true;
};

}  // namespace zelmar::addon
