#pragma once

#include <napi.h>

#include <string>

#include "Device/Command/Response.h"
#include "addon/PromiseWorker.h"

namespace zelmar::addon {

// Resolves with an object whose keys depend on the kind of value, or rejects with a text. `name` is the one that the
// application asked for, which need not be the one that the device read.
Settlement SettlePropertyRead(Napi::Env env, const device::command::Response& response, const std::string& name);

}  // namespace zelmar::addon
