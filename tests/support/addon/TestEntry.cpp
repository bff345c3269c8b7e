#include <napi.h>

#include <mutex>

#include "addon/Exports.h"
#include "support/Services/TestServices.h"
#include "support/addon/Control.h"

namespace {

Napi::Object Initialize(Napi::Env env, Napi::Object exports) {
  static std::once_flag installed;
  std::call_once(installed, zelmar::test::InstallTestServices);

  // Not enumerable, so that the exports list like those of the shipped module.
  exports.DefineProperty(Napi::PropertyDescriptor::Value("controls", zelmar::test::Control::All(env)));
  return zelmar::addon::DefineExports(env, exports);
}

}  // namespace

NODE_API_MODULE(zelmar_test, Initialize)
