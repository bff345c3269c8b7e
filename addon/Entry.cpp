#include <napi.h>

#include "Platform/Service.h"
#include "addon/Exports.h"

namespace {

Napi::Object Initialize(Napi::Env env, Napi::Object exports) {
  zelmar::platform::InstallSystemServices();
  return zelmar::addon::DefineExports(env, exports);
}

}  // namespace

NODE_API_MODULE(zelmar, Initialize)
