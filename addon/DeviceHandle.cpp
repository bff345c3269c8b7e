#include "addon/DeviceHandle.h"

#include <stdexcept>
#include <utility>

#include "Utilities/ScopeExit.h"
#include "addon/AddonInstanceData.h"
#include "addon/Emitters/Emitter.h"

namespace zelmar::addon {

std::shared_ptr<DeviceHandle> DeviceHandle::Receive(const Napi::CallbackInfo& info, const char* refusal) {
  const auto [handle, ticket] = std::exchange(AddonInstanceData::Of(info.Env()).handover, {});
  if (handle == nullptr || info[0] != ticket) {
    throw Napi::Error::New(info.Env(), refusal);
  }
  return handle->shared_from_this();
}

Napi::Object DeviceHandle::Construct(Napi::Env env, std::string_view className, std::vector<napi_value> arguments) {
  RequireOpen();
  AddonInstanceData& data = AddonInstanceData::Of(env);
  data.handover = {.handle = this, .ticket = Napi::Symbol::New(env)};
  const utilities::ScopeExit withdraw([&data] { data.handover = {}; });
  arguments.insert(arguments.begin(), data.handover.ticket);
  return data.constructors.at(className).Value().New(arguments);
}

void DeviceHandle::RequireOpen() const {
  if (!open_) {
    throw std::runtime_error(device::command::MakeNoConnectionResponse()->message);
  }
}

Device& DeviceHandle::Get() const {
  RequireOpen();
  return *device_;
}

void DeviceHandle::Attach(Emitter& emitter) {
  RequireOpen();
  emitters_.push_back(&emitter);
}

void DeviceHandle::Detach(Emitter& emitter) noexcept { std::erase(emitters_, &emitter); }

void DeviceHandle::Close() noexcept {
  open_ = false;
  for (Emitter* emitter : std::exchange(emitters_, {})) {
    emitter->Close();
  }
}

}  // namespace zelmar::addon
