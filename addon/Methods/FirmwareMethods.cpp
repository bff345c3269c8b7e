#include "addon/Methods/FirmwareMethods.h"

#include <cstddef>

#include "addon/Emitters/WrappedFirmwareLoad.h"

namespace zelmar::addon::methods {
namespace {

// An explicit `undefined` is an argument like any other.
Napi::Value FlagOrTrue(const Napi::CallbackInfo& info, std::size_t index, const char* refusal) {
  if (index >= info.Length()) {
    return Napi::Boolean::New(info.Env(), true);
  }
  if (!info[index].IsBoolean()) {
    throw Napi::Error::New(info.Env(), refusal);
  }
  return info[index];
}

}  // namespace

Napi::Value LoadFirmware(const Napi::CallbackInfo& info, DeviceHandle& handle) {
  if (!info[0].IsBuffer()) {
    throw Napi::Error::New(info.Env(), "Expected a Buffer as the first argument.");
  }
  const Napi::Value reset = FlagOrTrue(info, 1, "Expected a Boolean as the optional second argument.");
  const Napi::Value fullErase = FlagOrTrue(info, 2, "Expected a Boolean as the optional third argument.");
  return handle.NewInstance<WrappedFirmwareLoad>(info.Env(), {info[0], reset, fullErase}).Value();
}

}  // namespace zelmar::addon::methods
