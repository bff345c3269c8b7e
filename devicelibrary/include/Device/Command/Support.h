#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "Device/Firmware/Firmware.h"
#include "Device/ProductType.h"
#include "Network/Transport/Channel.h"
#include "Utilities/EnumSet.h"

namespace zelmar::device::command {

using ProductSet = utilities::EnumSet<ProductType>;
using BuildSet = utilities::EnumSet<firmware::BuildType>;
using TransportSet = utilities::EnumSet<network::transport::ChannelType>;

// The firmware versions from `min` up to, but not including, `max`.
struct FirmwareVersionRange {
  static constexpr firmware::Version NoLimit{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};

  // A development build that reports 101.2.3 counts as 1.2.3.
  bool Contains(firmware::Version version) const;

  firmware::Version min;
  firmware::Version max = NoLimit;
};

// Where a command exists.
struct Support {
  bool Admits(const firmware::Firmware& device, network::transport::ChannelType transport) const;

  ProductSet products;
  BuildSet builds;
  FirmwareVersionRange versions;
  TransportSet transports;                                         // Empty: any.
  std::optional<std::span<const std::uint32_t>> buildWhitelist{};  // The only build numbers, in static storage.
};

// The words in which commands declare their support.
namespace support {

inline constexpr ProductSet Qorb5 = ProductType::Qorb5;
inline constexpr ProductSet Qorb7 = ProductType::Qorb7;
inline constexpr ProductSet Qorb9 = ProductType::Qorb9;
inline constexpr ProductSet Visk8 = ProductType::Visk8;
inline constexpr ProductSet GenericUvc = ProductType::GenericUvc;
inline constexpr ProductSet VexaHub = ProductType::VexaHub;
inline constexpr ProductSet VexaBar = ProductType::VexaBar;
inline constexpr ProductSet VexaPod = ProductType::VexaPod;
inline constexpr ProductSet UnknownProduct = ProductType::Unknown;
inline constexpr ProductSet AnyVexa = VexaHub | VexaBar | VexaPod;

inline constexpr BuildSet Release = firmware::BuildType::Release;
inline constexpr BuildSet Development = firmware::BuildType::Development;
inline constexpr BuildSet Manufacturing = firmware::BuildType::Manufacturing;
inline constexpr BuildSet UnknownBuild = firmware::BuildType::Unknown;
inline constexpr BuildSet FieldBuilds = Release | Development;
inline constexpr BuildSet KnownBuilds = FieldBuilds | Manufacturing;

constexpr FirmwareVersionRange Since(std::uint32_t major, std::uint32_t minor, std::uint32_t build) {
  return {.min = {major, minor, build}};
}
constexpr FirmwareVersionRange Between(firmware::Version first, firmware::Version below) { return {first, below}; }
inline constexpr FirmwareVersionRange AnyVersion{};
inline constexpr FirmwareVersionRange Never{.min = FirmwareVersionRange::NoLimit};

}  // namespace support
}  // namespace zelmar::device::command
