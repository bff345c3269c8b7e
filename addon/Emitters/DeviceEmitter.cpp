#include "addon/Emitters/DeviceEmitter.h"

#include <string>

#include "Utilities/Text.h"

namespace zelmar::addon {

DeviceEmitter::DeviceEmitter(const Napi::CallbackInfo& info, const char* refusal)
    : handle_(DeviceHandle::Receive(info, refusal)) {}

DeviceEmitter::~DeviceEmitter() { handle_->Detach(*this); }

void DeviceEmitter::Open(const Napi::CallbackInfo& info, std::string_view resourcePrefix) {
  Bind(info.This().As<Napi::Object>());
  Emitter::Open(std::string(resourcePrefix) + utilities::WideToUtf8(GetDevice().GetDeviceId()));
  handle_->Attach(*this);
  self_.Ref();
}

void DeviceEmitter::Release() noexcept {
  handle_->Detach(*this);
  self_.Reset();
}

}  // namespace zelmar::addon
