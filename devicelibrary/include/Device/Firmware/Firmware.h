#pragma once

#include <compare>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "Device/ProductType.h"

namespace zelmar::device::firmware {

enum class BuildType : std::uint32_t { Release = 0, Development = 1, Manufacturing = 2, Unknown = 3 };

// The name by which applications and device files know a build type.
constexpr std::string_view NameOf(BuildType buildType) {
  switch (buildType) {
    case BuildType::Release:
      return "release";
    case BuildType::Development:
      return "development";
    case BuildType::Manufacturing:
      return "manufacturing";
    case BuildType::Unknown:
      break;
  }
  return "unknown";
}

// Unknown for any other text.
constexpr BuildType BuildTypeNamed(std::string_view name) {
  for (const BuildType buildType : {BuildType::Release, BuildType::Development, BuildType::Manufacturing}) {
    if (NameOf(buildType) == name) {
      return buildType;
    }
  }
  return BuildType::Unknown;
}

// What a development build may add to its major version.
inline constexpr std::uint32_t DevelopmentMajorOffset = 100;

struct Version {
  std::uint32_t major = 0;  // As the device reports it, with any offset.
  std::uint32_t minor = 0;
  std::uint32_t build = 0;

  friend constexpr auto operator<=>(const Version&, const Version&) = default;
};

// The version that a development build stands for: one that reports 101.2.3 counts as 1.2.3 wherever firmware support
// is decided.
constexpr Version WithoutDevelopmentOffset(Version version) {
  if (version.major >= DevelopmentMajorOffset) {
    version.major -= DevelopmentMajorOffset;
  }
  return version;
}

inline std::string ToString(const Version& version) {
  return std::to_string(version.major) + "." + std::to_string(version.minor) + "." + std::to_string(version.build);
}

// What a device turned out to be when it started. Shared as a constant, and replaced whole at the next start.
struct Firmware {
  ProductType productType = ProductType::Unknown;
  Version version;
  BuildType buildType = BuildType::Release;
  bool chip1 = false;  // The UDP link reaches the hub's second chip.
  std::string ubootVersion;
  std::uint32_t ucpVersion = 0;        // Major in bits 0-7, minor in bits 8-15, the third number above.
  std::uint32_t apiCompatVersion = 0;  // Two 16-bit numbers; the low one is the level that commands ask for.
};

}  // namespace zelmar::device::firmware
