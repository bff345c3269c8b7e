#include "Utilities/Text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cwctype>

namespace zelmar::utilities {
namespace {

constexpr bool WideIsUtf16 = sizeof(wchar_t) == 2;

constexpr char32_t Replacement = 0xFFFD;
constexpr char32_t FirstHighSurrogate = 0xD800;
constexpr char32_t FirstLowSurrogate = 0xDC00;
constexpr char32_t LastSurrogate = 0xDFFF;
constexpr char32_t FirstSupplementary = 0x10000;
constexpr char32_t LastCodePoint = 0x10FFFF;

// The well-formed multi-byte sequences of UTF-8. The narrowed ranges of the second byte rule out overlong forms,
// surrogates and values beyond the last code point.
struct Utf8Form {
  std::uint8_t firstLead;
  std::uint8_t lastLead;
  int continuations;
  std::uint8_t lowestSecond = 0x80;
  std::uint8_t highestSecond = 0xBF;
};

constexpr std::array<Utf8Form, 8> Utf8Forms{{
    {0xC2, 0xDF, 1},
    {0xE0, 0xE0, 2, 0xA0, 0xBF},
    {0xE1, 0xEC, 2},
    {0xED, 0xED, 2, 0x80, 0x9F},
    {0xEE, 0xEF, 2},
    {0xF0, 0xF0, 3, 0x90, 0xBF},
    {0xF1, 0xF3, 3},
    {0xF4, 0xF4, 3, 0x80, 0x8F},
}};

// Removes the first unit of the text if it lies in the range, and returns it; otherwise returns 0.
template <typename Char>
char32_t TakeUnitIn(std::basic_string_view<Char>& text, char32_t lowest, char32_t highest) {
  if (text.empty()) {
    return 0;
  }
  const char32_t unit = static_cast<std::make_unsigned_t<Char>>(text.front());
  if (unit < lowest || unit > highest) {
    return 0;
  }
  text.remove_prefix(1);
  return unit;
}

template <typename Char>
char32_t TakeUnit(std::basic_string_view<Char>& text) {
  return TakeUnitIn(text, 0, ~char32_t{0});
}

char32_t TakeCodePoint(std::string_view& text) {
  const char32_t lead = TakeUnit(text);
  if (lead < 0x80) {
    return lead;
  }
  const auto form = std::ranges::find_if(Utf8Forms, [lead](const Utf8Form& candidate) {
    return lead >= candidate.firstLead && lead <= candidate.lastLead;
  });
  if (form == Utf8Forms.end()) {
    return Replacement;
  }
  char32_t codePoint = lead & (0x3FU >> form->continuations);
  for (int index = 0; index < form->continuations; ++index) {
    const char32_t unit =
        index == 0 ? TakeUnitIn(text, form->lowestSecond, form->highestSecond) : TakeUnitIn(text, 0x80, 0xBF);
    if (unit == 0) {
      return Replacement;
    }
    codePoint = codePoint << 6 | (unit & 0x3F);
  }
  return codePoint;
}

char32_t TakeCodePoint(std::wstring_view& text) {
  const char32_t unit = TakeUnit(text);
  if (unit < FirstHighSurrogate || unit > LastSurrogate) {
    return unit <= LastCodePoint ? unit : Replacement;
  }
  const char32_t low = unit < FirstLowSurrogate ? TakeUnitIn(text, FirstLowSurrogate, LastSurrogate) : 0;
  if (low == 0) {
    return Replacement;
  }
  return FirstSupplementary + ((unit - FirstHighSurrogate) << 10) + (low - FirstLowSurrogate);
}

void AppendCodePoint(std::string& text, char32_t codePoint) {
  constexpr std::array<char32_t, 4> LeadMarks{0x00, 0xC0, 0xE0, 0xF0};
  const int continuations = (codePoint >= 0x80) + (codePoint >= 0x800) + (codePoint >= FirstSupplementary);
  text += static_cast<char>(LeadMarks[continuations] | codePoint >> (6 * continuations));
  for (int index = continuations - 1; index >= 0; --index) {
    text += static_cast<char>(0x80 | (codePoint >> (6 * index) & 0x3F));
  }
}

void AppendCodePoint(std::wstring& text, char32_t codePoint) {
  if (WideIsUtf16 && codePoint >= FirstSupplementary) {
    const char32_t offset = codePoint - FirstSupplementary;
    text += static_cast<wchar_t>(FirstHighSurrogate + (offset >> 10));
    text += static_cast<wchar_t>(FirstLowSurrogate + (offset & 0x3FF));
  } else {
    text += static_cast<wchar_t>(codePoint);
  }
}

template <typename To, typename From>
To Transcode(From text) {
  To converted;
  converted.reserve(text.size());
  while (!text.empty()) {
    AppendCodePoint(converted, TakeCodePoint(text));
  }
  return converted;
}

}  // namespace

std::string WideToUtf8(std::wstring_view text) { return Transcode<std::string>(text); }

std::wstring Utf8ToWide(std::string_view text) { return Transcode<std::wstring>(text); }

std::wstring ToLower(std::wstring text) {
  std::ranges::transform(text, text.begin(),
                         [](wchar_t letter) { return static_cast<wchar_t>(std::towlower(letter)); });
  return text;
}

std::string ToUpperAscii(std::string text) {
  for (char& character : text) {
    if (character >= 'a' && character <= 'z') {
      character = static_cast<char>(character - 'a' + 'A');
    }
  }
  return text;
}

}  // namespace zelmar::utilities
