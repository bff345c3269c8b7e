#include "Protocol/Mock/Defaults/MockIdentity.h"

#include <cstdint>

#include "Protocol/Mock/MockRandom.h"
#include "Utilities/Format.h"

namespace zelmar::protocol::channel {
namespace {

// A serial number's date letter moves on three times a year.
constexpr std::uint64_t SecondsPerDateLetter = 10'518'912;
constexpr std::uint64_t LetterCount = 26;

template <typename Unit>
std::uint64_t SinceEpoch(std::chrono::system_clock::time_point time) {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<Unit>(time.time_since_epoch()).count());
}

// The last digits of the value, in upper case and filled with zeros.
std::string FormatFixedWidthNumber(std::uint64_t value, unsigned base, std::size_t digits) {
  std::string text(digits, '0');
  for (auto digit = text.rbegin(); digit != text.rend(); ++digit, value /= base) {
    *digit = "0123456789ABCDEF"[value % base];
  }
  return text;
}

char RandomCharacter(char first, char last) { return static_cast<char>(RandomRange(first, last)); }

}  // namespace

std::string GenerateMockSerialNumber(std::chrono::system_clock::time_point now) {
  const std::uint64_t seconds = SinceEpoch<std::chrono::seconds>(now);
  std::string date = FormatFixedWidthNumber(seconds, 10, 8);
  date.insert(2, 1, static_cast<char>('A' + seconds / SecondsPerDateLetter % LetterCount));
  return utilities::Format("MK%03d%c", RandomRange(0, 999), RandomCharacter('A', 'Z')) + date;
}

std::string GenerateMockBoxAddress(std::chrono::system_clock::time_point now) {
  constexpr int RandomDigits = 4;
  std::string address = "AA";
  for (int i = 0; i < RandomDigits; ++i) {
    address += RandomBoolean() ? RandomCharacter('A', 'F') : RandomCharacter('0', '9');
  }
  return address + FormatFixedWidthNumber(SinceEpoch<std::chrono::minutes>(now), 16, 6);
}

}  // namespace zelmar::protocol::channel
