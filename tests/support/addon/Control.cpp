#include "support/addon/Control.h"

#include <map>
#include <utility>

namespace zelmar::test {
namespace {

auto& Registered() {
  static std::map<std::string, std::function<Napi::Function(Napi::Env)>> registered;
  return registered;
}

}  // namespace

Napi::Object Control::All(Napi::Env env) {
  Napi::Object controls = Napi::Object::New(env);
  for (const auto& [name, create] : Registered()) {
    controls.Set(name, create(env));
  }
  return controls;
}

void Control::Register(const std::string& name, std::function<Napi::Function(Napi::Env)> create) {
  Registered().emplace(name, std::move(create));
}

}  // namespace zelmar::test
