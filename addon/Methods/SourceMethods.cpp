#include "addon/Methods/SourceMethods.h"

#include <cstdint>
#include <exception>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "Utilities/Console.h"
#include "Utilities/Json.h"
#include "Utilities/PathText.h"
#include "Utilities/Text.h"
#include "addon/JsValues.h"
#include "addon/PromiseWorker.h"

namespace zelmar::addon::methods {
namespace {

using network::physical::UvcProductInfo;

struct SessionConfig {
  std::string address;
  std::string port;
  std::string session;
};

// The products before a wrong one stay changed.
Napi::Value ChangeManagedProducts(const Napi::CallbackInfo& info, DeviceManager& manager, const std::string& subject,
                                  void (DeviceManager::*change)(const UvcProductInfo&)) {
  const std::string usage = subject + " requires an array of\n\t{vid: number, pid: number}, \n";
  if (!info[0].IsArray()) {
    return TypeErrorResult(info.Env(), usage);
  }
  const auto products = info[0].As<Napi::Array>();
  for (std::uint32_t index = 0; index < products.Length(); ++index) {
    const Napi::Value product = products.Get(index);
    if (!HasAll(product, {"vid", "pid"})) {
      return TypeErrorResult(info.Env(), usage);
    }
    (manager.*
     change)({.vid = ReadIdProperty(product, "vid"), .pid = ReadIdProperty(product, "pid"), .friendlyName = {}});
  }
  return info.Env().Null();
}

Napi::Value ChangeDirectories(const Napi::CallbackInfo& info, DeviceManager& manager, const char* usage,
                              bool (DeviceManager::*change)(const std::filesystem::path&)) {
  if (!info[0].IsString()) {
    return TypeErrorResult(info.Env(), usage);
  }
  (manager.*change)(utilities::PathFromUtf8(ReadString(info[0])));
  return ResolveWithNull(info.Env());
}

SessionConfig ReadSessionFile(const std::string& path) {
  std::ostringstream text;
  text << std::ifstream(utilities::PathFromUtf8(path), std::ios::binary).rdbuf();
  const nlohmann::json config = utilities::ParseJson(text.str());
  const auto read = [&config](const char* key) { return config.at(key).get<std::string>(); };
  return {read("address"), read("port"), read("session")};
}

// Nothing for an object that lacks a property. Throws for a file that does.
std::optional<SessionConfig> ReadSessionConfig(Napi::Value config) {
  if (config.IsString()) {
    return ReadSessionFile(ReadString(config));
  }
  if (!HasAll(config, {"address", "port", "session"})) {
    return std::nullopt;
  }
  return SessionConfig{ReadTextProperty(config, "address"), ReadTextProperty(config, "port"),
                       ReadTextProperty(config, "session")};
}

}  // namespace

Napi::Value GetGenericUvcProducts(const Napi::CallbackInfo& info, DeviceManager& manager) {
  return MakeArray(info.Env(), manager.GetGenericUvcProducts(), [&info](const UvcProductInfo& product) {
    const Napi::Object entry = Napi::Object::New(info.Env());
    entry.Set("vid", product.vid);
    entry.Set("pid", product.pid);
    entry.Set("name", utilities::WideToUtf8(product.friendlyName));
    return entry;
  });
}

Napi::Value AddManagedUvcProducts(const Napi::CallbackInfo& info, DeviceManager& manager) {
  return ChangeManagedProducts(info, manager, "AddManagedUvcProducts", &DeviceManager::AddManagedUvcProduct);
}

Napi::Value RemoveManagedUvcProducts(const Napi::CallbackInfo& info, DeviceManager& manager) {
  return ChangeManagedProducts(info, manager, "RemoveManagedUvcProducts", &DeviceManager::RemoveManagedUvcProduct);
}

Napi::Value AddMockDirectory(const Napi::CallbackInfo& info, DeviceManager& manager) {
  return ChangeDirectories(info, manager, "AddMockDirectory requires a string path.", &DeviceManager::AddMockDirectory);
}

Napi::Value RemoveMockDirectory(const Napi::CallbackInfo& info, DeviceManager& manager) {
  return ChangeDirectories(info, manager, "RemoveMockDirectory requires a string path.",
                           &DeviceManager::RemoveMockDirectory);
}

Napi::Value AddMockServerSession(const Napi::CallbackInfo& info, DeviceManager& manager) {
  const Napi::Env env = info.Env();
  if (!info[0].IsString() && !info[0].IsObject()) {
    return TypeErrorResult(env, "AddMockServerSession requires a path to a config file or a config object.");
  }
  try {
    const std::optional<SessionConfig> config = ReadSessionConfig(info[0]);
    if (!config) {
      return TypeErrorResult(env, "AddMockServerSession address,  port, and session properties.");
    }
    const bool started =
        manager.AddMockServerSession(utilities::StandardOutputStream(), config->address, config->port, config->session);
    utilities::PrintLine(started ? "success." : "Failed to start mock client.");
  } catch (const std::exception& error) {
    utilities::PrintLine(std::string("Failed to parse config file. ") + error.what());
  }
  return ResolveWithNull(env);
}

}  // namespace zelmar::addon::methods
