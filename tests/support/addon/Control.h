#pragma once

#include <napi.h>

#include <functional>
#include <string>

namespace zelmar::test {

// A function through which JavaScript tests drive a fake. Defining one at namespace scope in this folder puts it on
// the test module's `controls` object:
//
//   const Control Unplug{"unplug", [](const Napi::CallbackInfo& info) { ... }};
class Control {
 public:
  // `callback` takes a `const Napi::CallbackInfo&` and returns a Napi::Value or nothing.
  template <typename Callback>
  Control(const char* name, Callback callback) {
    Register(name, [name, callback](Napi::Env env) { return Napi::Function::New(env, callback, name); });
  }

  // An object that holds every control.
  static Napi::Object All(Napi::Env env);

 private:
  static void Register(const std::string& name, std::function<Napi::Function(Napi::Env)> create);
};

}  // namespace zelmar::test
