// Firmware packages. The input is tried as it is, and as an archive whose fields are, for each member, its name, the
// text of its size and its data.

#include <zlib.h>

#include "Device/Firmware/CameraPackage.h"
#include "Device/Firmware/PackageHeader.h"
#include "Utilities/ByteWriter.h"
#include "fuzz/Harness.h"

namespace zelmar::fuzz {
namespace {

using utilities::Bytes;
using utilities::ByteWriter;

// Archive counts its padding in these units, for headers and data alike.
constexpr std::size_t TarBlockSize = 512;
constexpr std::size_t SizeOffset = 124;

Bytes Archive(Fields fields) {
  ByteWriter out;
  // Rounds the size up to a multiple of 512 and leaves a size already on a boundary alone: data of
  // 300 bytes that begins at 512 ends at 812, and (812 + 511) / 512 * 512 is 1024.
  const auto fillBlock = [&out] { out.PadTo((out.Size() + TarBlockSize - 1) / TarBlockSize * TarBlockSize); };
  while (!fields.Done()) {
    const std::size_t start = out.Size();
    // The place of the size counts from the member's own start, so a second member gets its size
    // 124 bytes into its own header.
    out.Append(fields.Next()).PadTo(start + SizeOffset).Append(fields.Next());
    fillBlock();
    out.Append(fields.Next());
    fillBlock();
  }
  return out.Take();
}

Bytes Compress(const Bytes& plain) {
  uLongf size = compressBound(static_cast<uLong>(plain.size()));
  Bytes packed(size);
  // On entry size is the room in the buffer, on return the length written, so the buffer is cut to
  // it afterwards.
  Require(compress2(packed.data(), &size, plain.data(), static_cast<uLong>(plain.size()), Z_BEST_SPEED) == Z_OK,
          "The archive could not be compressed.");
  packed.resize(size);
  return packed;
}

void Inspect(Bytes payload) {
  using namespace device::firmware;
  constexpr std::size_t LongestImageName = 127;

  IsPackageRecognized(device::ProductType::Qorb9, payload);
  GetPackageVersion(payload);
  // Moves the payload away, so the two calls that still need it come first.
  if (const std::optional<CameraPackage> package = UnpackCameraPackage(utilities::Share(std::move(payload)))) {
    Require(package->imageName.size() <= LongestImageName, "The image's name is too long for a camera.");
    GetPackageVersion(*package->image);
  }
}

void RunPackage(std::string_view input) {
  Inspect(utilities::ToBytes(input));
  Inspect(Compress(Archive(Fields(input))));
}

std::vector<std::string> Seeds() {
  const std::string image(300, 1);
  // A tar header gives sizes in octal: 454 is 4 * 64 + 5 * 8 + 4, the 300 bytes of the image.
  const std::string members =
      Fields::Join({"config.ini.tar.gz", "3", "ini", "O43.ZQ.bin", "454", image, "md5.txt", "3", "md5"});
  return {members, std::string(utilities::AsText(Compress(Archive(Fields(members))))), image};
}

}  // namespace

const Harness FirmwarePackages{"firmware-packages", RunPackage, Seeds};

}  // namespace zelmar::fuzz
