#include "addon/Exports.h"

namespace zelmar::addon {

Napi::Object DefineExports(Napi::Env /*env*/, Napi::Object exports) { return exports; }

}  // namespace zelmar::addon
