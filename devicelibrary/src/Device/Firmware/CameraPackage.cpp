#include "Device/Firmware/CameraPackage.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "Device/Firmware/Decompressor.h"
#include "Utilities/ByteReader.h"
#include "Utilities/ByteWriter.h"
#include "Utilities/Substrings.h"

namespace zelmar::device::firmware {
namespace {

using utilities::Bytes;
using utilities::ByteView;

constexpr std::size_t TarBlockSize = 512;
constexpr std::size_t MaxImageNameLength = 127;

constexpr std::string_view ConfigArchiveName = "config.ini.tar.gz";
constexpr std::string_view ImageNamePrefix = "O43.ZQ";
constexpr std::string_view DigestsName = "md5.txt";

struct TarMember {
  bool IsNamed(std::string_view name) const { return utilities::Contains(header, name); }
  bool IsKnown() const { return IsNamed(ConfigArchiveName) || IsNamed(ImageNamePrefix) || IsNamed(DigestsName); }

  // It bears the name of the file that follows, but holds only that file's attributes.
  bool IsExtendedHeader() const {
    constexpr std::size_t TypeOffset = 156;
    return header[TypeOffset] == 'x';
  }

  std::string_view header;
  ByteView blocks;  // With the zero fill of the last one.
};

bool IsCompressed(ByteView payload) {
  constexpr std::size_t MinSize = 3;
  constexpr std::uint16_t Magics[] = {0x1F8B, 0x7801, 0x785E, 0x789C, 0x78DA};  // gzip, and zlib at each level.
  return payload.size() >= MinSize && std::ranges::count(Magics, utilities::ByteReader(payload).U16Be()) > 0;
}

// 0 when the field holds no number, as in the blocks that close an archive.
std::size_t MemberSize(std::string_view header) {
  constexpr std::size_t FieldOffset = 124;
  constexpr std::size_t FieldSize = 12;
  constexpr int Octal = 8;

  std::string_view field = header.substr(FieldOffset, FieldSize);
  field.remove_prefix(std::min(field.find_first_not_of(' '), field.size()));
  std::size_t size = 0;
  std::from_chars(field.data(), field.data() + field.size(), size, Octal);
  return size;
}

std::vector<TarMember> ListKnownMembers(ByteView archive) {
  std::vector<TarMember> members;
  utilities::ByteReader in(archive);
  while (in.Ok() && in.Remaining() >= TarBlockSize) {
    const std::string_view header = utilities::AsText(in.Take(TarBlockSize));
    const std::size_t blockCount = (MemberSize(header) + TarBlockSize - 1) / TarBlockSize;
    const TarMember member{header, in.Take(blockCount * TarBlockSize)};
    if (member.IsKnown() && !member.IsExtendedHeader()) {
      members.push_back(member);
    }
  }
  return members;
}

// A gzip file ends in its length, whose upper two bytes are zero for one as small as this.
Bytes TrimConfigArchive(ByteView blocks) {
  const std::size_t length = utilities::AsText(blocks).find_last_not_of('\0') + 1;
  return utilities::ByteWriter().Append(blocks.first(length)).Zeros(2).Take();
}

std::optional<CameraPackage> ReadArchive(ByteView archive) {
  std::vector<TarMember> members = ListKnownMembers(archive);
  if (members.empty() || archive.size() % TarBlockSize != 0) {
    return std::nullopt;
  }
  // The digests come last. Anything else in that place may have been cut short.
  members.pop_back();

  CameraPackage package;
  for (const TarMember& member : members) {
    if (member.blocks.empty()) {
      continue;
    }
    if (member.IsNamed(ConfigArchiveName)) {
      package.configArchive = TrimConfigArchive(member.blocks);
    } else if (member.IsNamed(ImageNamePrefix)) {
      package.image = utilities::Share(utilities::ToBytes(member.blocks));
      package.imageName = member.header.substr(0, std::min(member.header.find('\0'), MaxImageNameLength));
    }
  }
  return package.image != nullptr ? std::optional(std::move(package)) : std::nullopt;
}

}  // namespace

std::optional<CameraPackage> UnpackCameraPackage(const utilities::SharedBytes& payload) {
  if (!IsCompressed(*payload)) {
    return CameraPackage{.image = payload};
  }
  try {
    return ReadArchive(GzipDecompress(*payload));
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
}

}  // namespace zelmar::device::firmware
