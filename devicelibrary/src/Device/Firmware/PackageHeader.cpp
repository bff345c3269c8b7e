#include "Device/Firmware/PackageHeader.h"

#include <cstddef>
#include <cstdint>

#include "Device/Firmware/Firmware.h"
#include "Utilities/ByteReader.h"
#include "Utilities/Format.h"

namespace zelmar::device::firmware {
namespace {

using utilities::ByteReader;

constexpr std::uint32_t WideVersionMagic = 0xBF098AC1;
constexpr std::uint32_t NarrowVersionMagic = 0xC39AF487;

Version ReadLeadingVersion(utilities::ByteView image) {
  ByteReader in(image);
  const std::uint32_t magic = in.U32Le();
  in.Skip(4);
  switch (magic) {
    case WideVersionMagic:
      return {in.U32Le(), in.U32Le(), in.U32Le()};
    case NarrowVersionMagic:
      return {in.U16Le(), in.U16Le(), in.U32Le()};
    default:
      return {in.Skip(4).U8(), in.U8(), in.U8()};
  }
}

}  // namespace

bool IsPackageRecognized(ProductType product, utilities::ByteView payload) {
  constexpr std::size_t HeaderSize = 256;
  return payload.size() > HeaderSize &&
         (product != ProductType::Qorb9 || ByteReader(payload).U32Le() == WideVersionMagic);
}

std::optional<std::string> GetPackageVersion(utilities::ByteView image) {
  constexpr std::size_t LayoutFlagOffset = 112;
  constexpr std::uint8_t VersionFollows = 1;

  ByteReader in(image);
  const Version version = in.Skip(LayoutFlagOffset).U8() == VersionFollows ? Version{in.U8(), in.U8(), in.U32Be()}
                                                                           : ReadLeadingVersion(image);
  if (!in.Ok()) {
    return std::nullopt;
  }
  // Unlike those of a running firmware, these numbers are shown as signed.
  return utilities::Format("%d.%d.%d", static_cast<int>(version.major), static_cast<int>(version.minor),
                           static_cast<int>(version.build));
}

}  // namespace zelmar::device::firmware
