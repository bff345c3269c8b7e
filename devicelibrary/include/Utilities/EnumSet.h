#pragma once

#include <cstdint>

namespace zelmar::utilities {

// A set of enumerators whose values lie below 32. A single enumerator converts to one, and `|` joins them.
template <typename Enum>
class EnumSet {
 public:
  constexpr EnumSet() = default;
  constexpr EnumSet(Enum member) : bits_(1U << static_cast<unsigned>(member)) {}

  constexpr bool Contains(Enum member) const { return (bits_ & EnumSet(member).bits_) != 0; }
  constexpr bool IsEmpty() const { return bits_ == 0; }

  friend constexpr EnumSet operator|(EnumSet left, EnumSet right) {
    left.bits_ |= right.bits_;
    return left;
  }

 private:
  std::uint32_t bits_ = 0;
};

}  // namespace zelmar::utilities
