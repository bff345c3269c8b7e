#include <gtest/gtest.h>

#include "Utilities/Guid.h"
#include "Utilities/Text.h"
#include "Utilities/VarInt.h"
#include "support/Hex.h"

namespace zelmar::utilities {
namespace {

using test::Hex;

TEST(Text, ConvertsTheEdgesOfEveryEncodedLength) {
  const std::wstring wide = L'\0' + std::wstring(L"\x7F\x80\u07FF\u0800\uD7FF\uE000\uFFFF\U00010000\U0010FFFF");
  const std::string utf8(AsText(Hex("00 7f c280 dfbf e0a080 ed9fbf ee8080 efbfbf f0908080 f48fbfbf")));
  EXPECT_EQ(WideToUtf8(wide), utf8);
  EXPECT_EQ(Utf8ToWide(utf8), wide);
  EXPECT_EQ(WideToUtf8(L""), "");
  EXPECT_EQ(Utf8ToWide(""), L"");
}

TEST(Text, ReplacesWhatIsNotValidAndKeepsTheRest) {
  const std::pair<const char*, const wchar_t*> cases[] = {
      {"80 41", L"\uFFFDA"},                         // A stray continuation.
      {"e2 82 41", L"\uFFFDA"},                      // Cut short.
      {"41 f0 9f 98", L"A\uFFFD"},                   // Cut short by the end.
      {"c0 af", L"\uFFFD\uFFFD"},                    // Overlong.
      {"e0 80 af", L"\uFFFD\uFFFD\uFFFD"},           // Overlong.
      {"ed a0 80", L"\uFFFD\uFFFD\uFFFD"},           // A surrogate.
      {"f4 90 80 80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},  // Beyond the last code point.
  };
  for (const auto& [utf8, wide] : cases) {
    EXPECT_EQ(Utf8ToWide(AsText(Hex(utf8))), wide) << utf8;
  }
  EXPECT_EQ(WideToUtf8(std::wstring{0xD800, L'A', 0xDC00, 0xDBFF}), "\uFFFDA\uFFFD\uFFFD");
}

TEST(VarInt, EncodesAndDecodesOnlyWithinTheLimit) {
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "00"},
      {127, "7f"},
      {128, "80 01"},
      {300, "ac 02"},
      {2'097'151, "ff ff 7f"},
      {268'435'456, "80 80 80 80 01"},
      {~std::uint64_t{0}, "ff ff ff ff ff ff ff ff ff 01"},
  };
  for (const auto& [value, hex] : cases) {
    SCOPED_TRACE(hex);
    const Bytes bytes = Hex(hex);
    EXPECT_EQ(ToBytes(VarIntEncoder(value, bytes.size()).Encoded()), bytes);
    const VarIntEncoder cramped(value, bytes.size() - 1);
    EXPECT_FALSE(cramped.ok);
    EXPECT_EQ(cramped.bytesUsed, 0U);

    const VarIntDecoder decoded(Hex(std::string(hex) + "55"), 11);
    EXPECT_EQ(std::tie(decoded.ok, decoded.value, decoded.bytesUsed), std::tuple(true, value, bytes.size()));
    const VarIntDecoder limited(bytes, bytes.size() - 1);
    EXPECT_EQ(std::tie(limited.ok, limited.value, limited.bytesUsed), std::tuple(false, 0U, 0U));
    EXPECT_FALSE(VarIntDecoder(ByteView(bytes).first(bytes.size() - 1), 11).ok);
  }
  EXPECT_FALSE(VarIntDecoder(Hex("80 80 80 80 80 80 80 80 80 80 01"), 11).ok);
}

TEST(Guid, HasATextFormAndABinaryForm) {
  const Guid id{0xF0000001, 2, 0xAB03, {4, 5, 6, 7, 8, 9, 10, 11}};
  EXPECT_EQ(GuidToString(id), "{f0000001-0002-ab03-0405-060708090a0b}");
  EXPECT_EQ(StringToGuid("{F0000001-0002-ab03-0405-060708090A0b}"), id);
  EXPECT_EQ(GuidToBytes(id), Hex("010000f0 0200 03ab 0405060708090a0b"));
  EXPECT_EQ(BytesToGuid(Hex("010000f0 0200 03ab 0405060708090a0b ff")), id);
  EXPECT_EQ(BytesToGuid(Bytes(GuidSize - 1)), std::nullopt);
}

TEST(Guid, RefusesMalformedText) {
  for (const char* text : {"", "00000001-0002-0003-0405-060708090a0b", "{00000001-0002-0003-0405-060708090a0b} ",
                           "{00000001-0002-0003-0405-060708090a0g}", "{00000001-0002-0003-04050060708090a0b}",
                           "{-0000001-0002-0003-0405-060708090a0b}", "{0x000001-0002-0003-0405-060708090a0b}"}) {
    EXPECT_EQ(StringToGuid(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace zelmar::utilities
