#include "addon/Methods/MockFileMethods.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Utilities/PathText.h"
#include "Utilities/Substrings.h"
#include "addon/JsValues.h"
#include "addon/PromiseWorker.h"

namespace zelmar::addon::methods {
namespace {

using device::ProductType;
using device::firmware::BuildType;
using device::firmware::Version;
using utilities::Contains;

// Gives the monitor of the file's directory the time to notice it.
constexpr std::chrono::seconds PauseAfterGenerating{1};

constexpr char GenerateUsage[] =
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

Napi::Value GenerateMockDeviceFile(const Napi::CallbackInfo& info, DeviceManager* manager) {
  const Napi::Env env = info.Env();
  const Napi::Value request = info[0];
  if (!HasAll(request, {"productType", "firmwareVersion", "firmwareBuildType", "path"})) {
    return TypeErrorResult(env, GenerateUsage);
  }
  const std::optional<MockProduct> product = FindMockProduct(ReadTextProperty(request, "productType"));
  const std::optional<Version> version = ParseVersion(ReadTextProperty(request, "firmwareVersion"));
  const std::optional<BuildType> buildType = ParseBuildType(ReadTextProperty(request, "firmwareBuildType"));
  if (!product || !version || !buildType) {
    return TypeErrorResult(env, GenerateUsage);
  }
  const std::filesystem::path path = utilities::PathFromUtf8(ReadTextProperty(request, "path"));
  const std::uint32_t productId = product->productId ? *product->productId : ReadIdProperty(request, "pid");

  if (manager != nullptr) {
    manager->GenerateMockDeviceFile(product->type, *version, *buildType, path, productId);
  } else if (productId != 0) {
    DeviceManager::GenerateMockDeviceFileAlone(product->type, *version, *buildType, path, productId);
  } else {
    return env.Null();
  }
  return ResolveWithNull(env, PauseAfterGenerating);
}

}  // namespace zelmar::addon::methods
