#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace zelmar::utilities {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;
using SharedBytes = std::shared_ptr<Bytes>;

// The same memory, seen as bytes or as characters.
inline ByteView AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}
inline std::string_view AsText(ByteView bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

inline Bytes ToBytes(ByteView bytes) { return {bytes.begin(), bytes.end()}; }
inline Bytes ToBytes(std::string_view text) { return ToBytes(AsBytes(text)); }

inline SharedBytes Share(Bytes bytes) { return std::make_shared<Bytes>(std::move(bytes)); }

// True also for no bytes.
inline bool AllZero(ByteView bytes) { return AsText(bytes).find_first_not_of('\0') == std::string_view::npos; }

}  // namespace zelmar::utilities
