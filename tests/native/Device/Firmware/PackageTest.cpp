#include <gmock/gmock.h>
#include <zlib.h>

#include "Device/Firmware/CameraPackage.h"
#include "Device/Firmware/Decompressor.h"
#include "Device/Firmware/PackageHeader.h"
#include "Utilities/ByteWriter.h"
#include "Utilities/Format.h"
#include "native/Device/Firmware/RunningLoad.h"
#include "support/Hex.h"
#include "support/Pattern.h"

namespace zelmar::device::firmware {
namespace {

using test::Hex;
using test::Pattern;
using utilities::Bytes;
using utilities::ByteWriter;
using utilities::Share;

using Members = std::vector<std::pair<std::string, Bytes>>;

Bytes PaddedTo(const Bytes& bytes, std::size_t size) { return ByteWriter().Append(bytes).PadTo(size).Take(); }

Bytes Tar(const Members& members) {
  ByteWriter out;
  for (const auto& [name, data] : members) {
    const std::size_t start = out.Size();
    out.Append(name).PadTo(start + 124).Append(utilities::Format("%011zo", data.size())).PadTo(start + 512);
    out.Append(data).PadTo((out.Size() + 511) / 512 * 512);
  }
  return out.Zeros(1024).Take();
}

Bytes Zlib(const Bytes& data) {
  uLongf size = compressBound(data.size());
  Bytes packed(size);
  EXPECT_EQ(compress(packed.data(), &size, data.data(), data.size()), Z_OK);
  packed.resize(size);
  return packed;
}

TEST(PackageHeader, ABlockPackageNeedsMoreThanItsHeaderAndForAQorb9ItsMagic) {
  EXPECT_FALSE(IsPackageRecognized(ProductType::Qorb5, Bytes(256)));
  EXPECT_TRUE(IsPackageRecognized(ProductType::Qorb5, Bytes(257)));
  EXPECT_TRUE(IsPackageRecognized(ProductType::VexaHub, Bytes(257)));
  EXPECT_TRUE(IsPackageRecognized(ProductType::Qorb9, test::MakePackage(257)));
  EXPECT_FALSE(IsPackageRecognized(ProductType::Qorb9, PaddedTo(Hex("87 f4 9a c3"), 257)));
}

TEST(PackageHeader, TheVersionFollowsTheFirstLayoutThatApplies) {
  const auto version = [](const char* start, const char* fromByte112) {
    return GetPackageVersion(ByteWriter().Append(Hex(start)).PadTo(112).Append(Hex(fromByte112)).View());
  };
  const char* wide = "c1 8a 09 bf 00 00 00 00 01 01 00 00 02 00 00 00 ff ff ff ff";
  EXPECT_EQ(version(wide, "00"), "257.2.-1");
  EXPECT_EQ(version(wide, "01 07 08 00 00 01 02"), "7.8.258");
  EXPECT_EQ(version("87 f4 9a c3 00 00 00 00 02 00 05 00 2a 00 00 00", "02"), "2.5.42");
  EXPECT_EQ(version("00 00 00 00 00 00 00 00 09 09 09 09 01 02 03", "00"), "1.2.3");
  EXPECT_EQ(version(wide, ""), std::nullopt);
  EXPECT_EQ(version(wide, "01 07 08 00 00 01"), std::nullopt);
}

TEST(CameraPackage, MembersAreTakenByTheirSizeAndKeepTheirZeroFill) {
  // After a block that ends in a zero comes one that looks like a header.
  const Bytes image = ByteWriter().Append(Pattern(511)).U8(0).Append("md5.txt").Append(Pattern(481)).Take();
  const auto package = UnpackCameraPackage(Share(Zlib(Tar({{"config.ini.tar.gz", Hex("01 00 02 00 00 00 00")},
                                                           {"O43.ZQ_V1.bin", image},
                                                           {"notes", Pattern(700)},
                                                           {"md5.txt", Pattern(9)}}))));
  ASSERT_TRUE(package);
  EXPECT_EQ(*package->image, PaddedTo(image, 1024));
  EXPECT_EQ(package->imageName, "O43.ZQ_V1.bin");
  EXPECT_EQ(package->configArchive, Hex("01 00 02 00 00"));
}

TEST(CameraPackage, AnythingButACompressedStreamIsAPlainImage) {
  for (const char* payload : {"1f 8b", "78 00 00", ""}) {
    const auto package = UnpackCameraPackage(Share(Hex(payload)));
    ASSERT_TRUE(package) << payload;
    EXPECT_EQ(*package->image, Hex(payload));
    EXPECT_EQ(package->imageName, "");
  }
}

TEST(CameraPackage, ADamagedArchiveGivesNoImage) {
  const Bytes archive = Tar({{"O43.ZQ", Pattern(2000)}, {"md5.txt", Pattern(9)}});
  const Bytes intact = Zlib(archive);
  ASSERT_TRUE(UnpackCameraPackage(Share(intact)));
  Bytes flipped = intact;
  flipped[100] ^= 1;
  Bytes extended = Tar({{"PaxHeaders/O43.ZQ", Pattern(90)}, {"O43.ZQ", Pattern(2000)}});
  extended[156] = 'x';
  extended.resize(2048);

  const std::pair<const char*, Bytes> cases[] = {
      {"flipped bit", flipped},
      {"stream cut short", Bytes(intact.begin(), intact.begin() + 1000)},
      {"partial block", Zlib(PaddedTo(archive, archive.size() + 1))},
      {"image cut short", Zlib(Bytes(archive.begin(), archive.begin() + 1536))},
      {"image cut short after its extended header", Zlib(extended)},
      {"image last", Zlib(Tar({{"md5.txt", Pattern(9)}, {"O43.ZQ", Pattern(2000)}}))},
      {"empty image", Zlib(Tar({{"O43.ZQ", {}}, {"md5.txt", Pattern(9)}}))},
      {"no members", Zlib({})},
  };
  for (const auto& [name, payload] : cases) {
    EXPECT_FALSE(UnpackCameraPackage(Share(payload))) << name;
  }
}

TEST(Decompressor, KeepsToItsLimit) {
  const Bytes packed = Zlib(Bytes(10'000));
  EXPECT_EQ(Decompressor(11'000).Decompress(packed), Bytes(10'000));
  const auto fails = [](const char* start) {
    return testing::ThrowsMessage<std::runtime_error>(testing::StartsWith(start));
  };
  EXPECT_THAT([&] { Decompressor(9'999).Decompress(packed); }, fails("size of output string"));
  EXPECT_THAT([&] { Decompressor(2 * packed.size() - 1).Decompress(packed); }, fails("size may use"));
}

}  // namespace
}  // namespace zelmar::device::firmware
