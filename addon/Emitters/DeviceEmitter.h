#pragma once

#include <napi.h>

#include <memory>
#include <string_view>

#include "addon/DeviceHandle.h"
#include "addon/Emitters/Emitter.h"

namespace zelmar::addon {

// An emitter that belongs to a device, and is built by DeviceHandle::NewInstance. It cannot be collected while it is
// open, and closes with the handle if it has not closed itself before.
class DeviceEmitter : public Emitter {
 protected:
  // Throws an Error that reads `refusal` unless native code is building the object.
  DeviceEmitter(const Napi::CallbackInfo& info, const char* refusal);
  ~DeviceEmitter() override;

  // To be called first in the body of the derived constructor.
  void Open(const Napi::CallbackInfo& info, std::string_view resourcePrefix);

  // Lives at least as long as the emitter. When the handle is closing it has already been shut down.
  Device& GetDevice() const { return *handle_->Share(); }

 private:
  void Release() noexcept final;

  const std::shared_ptr<DeviceHandle> handle_;
};

}  // namespace zelmar::addon
