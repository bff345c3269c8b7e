#include "addon/Methods/SourceMethods.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/Clock.h"
#include "Utilities/Console.h"
#include "Utilities/Json.h"
#include "Utilities/PathText.h"
#include "Utilities/Substrings.h"
#include "Utilities/Text.h"
#include "addon/JsValues.h"
#include "addon/PromiseWorker.h"

namespace zelmar::addon::methods {
namespace {

using device::ProductType;
using device::firmware::BuildType;
using device::firmware::Version;
using network::physical::UvcProductInfo;
using utilities::Contains;

// Gives the monitor of the file's directory the time to notice it.
constexpr std::chrono::seconds PauseAfterGenerating{1};

constexpr const char* GenerateUsage =
    "GenerateMockDeviceFile requires ZelmarMockDeviceArgs: \n"
    "\t{productType: {'qorb5'|'qorb7'|'visk8'|'qorb7s'|'qorb9'|'generic-uvc'}, \n"
    "\t\tfirmwareVersion: string ('major.minor.build'), \n"
    "\t\tfirmwareBuildType: {'development'|'release'|'manufacturing'}, \n"
    "\t\tpath: string, (full path to the file to be created)\n"
    "\t\t[productId]: number (optionally force a product id) \n"
    "\t}";

struct MockProduct {
  std::string_view name;
  ProductType type;
  std::optional<std::uint32_t> productId{};  // Without one of its own, the caller gives it.
};

constexpr MockProduct MockProducts[] = {
    {"qorb5", ProductType::Qorb5, 2},         {"qorb7", ProductType::Qorb7, 1},  {"dual-qorb", ProductType::Qorb7, 1},
    {"qorb9", ProductType::Qorb9, 3},         {"qorb7s", ProductType::Qorb9, 3}, {"visk8", ProductType::Visk8, 0x11},
    {"generic-uvc", ProductType::GenericUvc},
};

struct SessionConfig {
  std::string address;
  std::string port;
  std::string session;
};

Napi::Promise ResolveWithNull(Napi::Env env, platform::Duration pause = {}) {
  return QueueWork(
      env,
      [pause] {
        platform::Sleep(pause);
        return device::command::MakeResponse("Success");
      },
      [](Napi::Env settling, const device::command::Response&) { return Resolve(settling.Null()); });
}

bool HasAll(Napi::Value value, std::initializer_list<const char*> keys) {
  return value.IsObject() &&
         std::ranges::all_of(keys, [value](const char* key) { return value.As<Napi::Object>().Has(key); });
}

std::string ReadAsText(Napi::Value object, const char* key) { return object.As<Napi::Object>().Get(key).ToString(); }

std::uint32_t ReadId(Napi::Value object, const char* key) {
  return static_cast<std::uint32_t>(ReadInt32(object.As<Napi::Object>().Get(key)));
}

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
    (manager.*change)({.vid = ReadId(product, "vid"), .pid = ReadId(product, "pid"), .friendlyName = {}});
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
  return SessionConfig{ReadAsText(config, "address"), ReadAsText(config, "port"), ReadAsText(config, "session")};
}

std::optional<MockProduct> FindMockProduct(std::string_view name) {
  if (const auto* row = std::ranges::find(MockProducts, name, &MockProduct::name); row != std::end(MockProducts)) {
    return *row;
  }
  if (!Contains(name, "halvemere")) {
    return std::nullopt;
  }
  if (Contains(name, "MP")) {
    return MockProduct{.name = {}, .type = ProductType::VexaPod};
  }
  return MockProduct{.name = {}, .type = Contains(name, "SP") ? ProductType::VexaBar : ProductType::VexaHub};
}

std::optional<Version> ParseVersion(std::string_view text) {
  const std::vector<std::string> pieces = utilities::Split(text, '.');
  const auto number = [&pieces](std::size_t index) { return static_cast<std::uint32_t>(std::stoi(pieces.at(index))); };
  try {
    return Version{number(0), number(1), number(2)};
  } catch (const std::logic_error&) {
    return std::nullopt;
  }
}

std::optional<BuildType> ParseBuildType(std::string_view text) {
  const BuildType buildType = device::firmware::BuildTypeNamed(text);
  return buildType != BuildType::Unknown ? std::optional(buildType) : std::nullopt;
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

Napi::Value GenerateMockDeviceFile(const Napi::CallbackInfo& info, DeviceManager* manager) {
  const Napi::Env env = info.Env();
  const Napi::Value request = info[0];
  if (!HasAll(request, {"productType", "firmwareVersion", "firmwareBuildType", "path"})) {
    return TypeErrorResult(env, GenerateUsage);
  }
  const std::optional<MockProduct> product = FindMockProduct(ReadAsText(request, "productType"));
  const std::optional<Version> version = ParseVersion(ReadAsText(request, "firmwareVersion"));
  const std::optional<BuildType> buildType = ParseBuildType(ReadAsText(request, "firmwareBuildType"));
  if (!product || !version || !buildType) {
    return TypeErrorResult(env, GenerateUsage);
  }
  const std::filesystem::path path = utilities::PathFromUtf8(ReadAsText(request, "path"));
  const std::uint32_t productId = product->productId ? *product->productId : ReadId(request, "pid");

  if (manager != nullptr) {
    manager->GenerateMockDeviceFile(product->type, *version, *buildType, path, productId);
  } else if (productId != 0) {
    protocol::channel::MockDeviceFileGenerator().GenerateMockDeviceFile(product->type, *version, *buildType, path,
                                                                        productId);
  } else {
    return env.Null();
  }
  return ResolveWithNull(env, PauseAfterGenerating);
}

}  // namespace zelmar::addon::methods
