#pragma once

#include <napi.h>

namespace zelmar::addon {

// Fills and returns the module's exports. Runs once in each environment that loads the module, and starts nothing.
Napi::Object DefineExports(Napi::Env env, Napi::Object exports);

}  // namespace zelmar::addon
