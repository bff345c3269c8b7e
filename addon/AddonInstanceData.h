#pragma once

#include <napi.h>

#include <map>
#include <string_view>

namespace zelmar::addon {

class DeviceHandle;

// What the module keeps for one environment: the main thread and each worker thread have their own.
struct AddonInstanceData {
  static AddonInstanceData& Of(Napi::Env env) { return *env.GetInstanceData<AddonInstanceData>(); }

  // A handle on its way from NewInstance to the constructor that it calls, which gets the ticket as its first argument.
  struct Handover {
    DeviceHandle* handle = nullptr;
    Napi::Value ticket{};
  };

  std::map<std::string_view, Napi::FunctionReference> constructors;  // By the name of the class.
  Handover handover;
  Napi::FunctionReference wallMountGrossResolver;
};

}  // namespace zelmar::addon
