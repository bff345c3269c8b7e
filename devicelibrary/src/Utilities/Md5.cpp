#include "Utilities/Md5.h"

#include <algorithm>
#include <bit>
#include <cstddef>

#include "Utilities/ByteReader.h"
#include "Utilities/Format.h"

namespace zelmar::utilities {
namespace {

using State = std::array<std::uint32_t, 4>;

constexpr std::size_t BlockSize = 64;
constexpr std::size_t WordsPerBlock = 16;
constexpr State InitialState{0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};

// The whole part of 2^32 * |sin(step + 1)|.
constexpr std::array<std::uint32_t, 64> Sines{
    0xD76AA478, 0xE8C7B756, 0x242070DB, 0xC1BDCEEE, 0xF57C0FAF, 0x4787C62A, 0xA8304613, 0xFD469501,
    0x698098D8, 0x8B44F7AF, 0xFFFF5BB1, 0x895CD7BE, 0x6B901122, 0xFD987193, 0xA679438E, 0x49B40821,
    0xF61E2562, 0xC040B340, 0x265E5A51, 0xE9B6C7AA, 0xD62F105D, 0x02441453, 0xD8A1E681, 0xE7D3FBC8,
    0x21E1CDE6, 0xC33707D6, 0xF4D50D87, 0x455A14ED, 0xA9E3E905, 0xFCEFA3F8, 0x676F02D9, 0x8D2A4C8A,
    0xFFFA3942, 0x8771F681, 0x6D9D6122, 0xFDE5380C, 0xA4BEEA44, 0x4BDECFA9, 0xF6BB4B60, 0xBEBFBC70,
    0x289B7EC6, 0xEAA127FA, 0xD4EF3085, 0x04881D05, 0xD9D4D039, 0xE6DB99E5, 0x1FA27CF8, 0xC4AC5665,
    0xF4292244, 0x432AFF97, 0xAB9423A7, 0xFC93A039, 0x655B59C3, 0x8F0CCC92, 0xFFEFF47D, 0x85845DD1,
    0x6FA87E4F, 0xFE2CE6E0, 0xA3014314, 0x4E0811A1, 0xF7537E82, 0xBD3AF235, 0x2AD7D2BB, 0xEB86D391};

// Each round has 16 steps. Step n takes the word (firstWord + n * wordStride) modulo 16.
struct Round {
  std::size_t firstWord;
  std::size_t wordStride;
  std::array<int, 4> rotations;
};

constexpr std::array<Round, 4> Rounds{{
    {0, 1, {7, 12, 17, 22}},
    {1, 5, {5, 9, 14, 20}},
    {5, 3, {4, 11, 16, 23}},
    {0, 7, {6, 10, 15, 21}},
}};

constexpr std::uint32_t Mix(std::size_t round, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  switch (round) {
    case 0:
      return (b & c) | (~b & d);
    case 1:
      return (b & d) | (c & ~d);
    case 2:
      return b ^ c ^ d;
    default:
      return c ^ (b | ~d);
  }
}

void AddBlock(State& state, ByteView block) {
  std::array<std::uint32_t, WordsPerBlock> words{};
  ByteReader in(block);
  std::ranges::generate(words, [&in] { return in.U32Le(); });

  auto [a, b, c, d] = state;
#pragma GCC unroll 64
  for (std::size_t step = 0; step < Sines.size(); ++step) {
    const std::size_t round = step / WordsPerBlock;
    const auto& [firstWord, wordStride, rotations] = Rounds[round];
    const std::uint32_t word = words[(firstWord + step * wordStride) % WordsPerBlock];
    const std::uint32_t sum = a + Mix(round, b, c, d) + Sines[step] + word;
    a = d;
    d = c;
    c = b;
    b += std::rotl(sum, rotations[step % rotations.size()]);
  }
  state = {state[0] + a, state[1] + b, state[2] + c, state[3] + d};
}

// ByteWriter would allocate.
void StoreLittleEndian(std::uint64_t value, std::span<std::uint8_t> field) {
  for (std::uint8_t& byte : field) {
    byte = static_cast<std::uint8_t>(value);
    value >>= 8;
  }
}

// Adds the bytes after the last whole block, the padding and the length of the message in bits.
void AddEnding(State& state, ByteView rest, std::uint64_t messageSize) {
  std::array<std::uint8_t, BlockSize> block{};
  std::ranges::copy(rest, block.begin());
  block[rest.size()] = 0x80;
  if (rest.size() + 1 + sizeof messageSize > BlockSize) {
    AddBlock(state, block);
    block = {};
  }
  StoreLittleEndian(messageSize * 8, std::span(block).last(sizeof messageSize));
  AddBlock(state, block);
}

}  // namespace

int Md5(ByteView data, Md5Digest& digest) {
  if (data.data() == nullptr) {
    return -1;
  }
  State state = InitialState;
  ByteReader in(data);
  while (in.Remaining() >= BlockSize) {
    AddBlock(state, in.Take(BlockSize));
  }
  AddEnding(state, in.Rest(), data.size());
  for (std::size_t index = 0; index < state.size(); ++index) {
    StoreLittleEndian(state[index], std::span(digest).subspan(4 * index, 4));
  }
  return 0;
}

std::string Md5ToHex(const Md5Digest& digest) { return ToHex(digest); }

}  // namespace zelmar::utilities
