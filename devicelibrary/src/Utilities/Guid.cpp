#include "Utilities/Guid.h"

#include <algorithm>
#include <charconv>

#include "Platform/Service.h"
#include "Utilities/ByteReader.h"
#include "Utilities/ByteWriter.h"
#include "Utilities/Format.h"

namespace zelmar::utilities {
namespace {

// Each "xx" is one byte.
constexpr std::string_view TextLayout = "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}";

// Completes a GUID whose three numbers have been read.
std::optional<Guid> WithData4(Guid id, ByteReader& in) {
  std::ranges::copy(in.Take(id.data4.size()), id.data4.begin());
  return in.Ok() ? std::optional(id) : std::nullopt;
}

std::optional<Bytes> ParseTextLayout(std::string_view text) {
  const auto fits = [](char character, char expected) { return expected == 'x' || character == expected; };
  if (!std::ranges::equal(text, TextLayout, fits)) {
    return std::nullopt;
  }
  Bytes bytes;
  for (std::size_t at = TextLayout.find('x'); at != std::string_view::npos; at = TextLayout.find('x', at + 2)) {
    const char* digits = text.data() + at;
    if (std::from_chars(digits, digits + 2, bytes.emplace_back(), 16).ptr != digits + 2) {
      return std::nullopt;
    }
  }
  return bytes;
}

}  // namespace

std::optional<Guid> CreateGuid() {
  const platform::Result<Guid> id = platform::Service<platform::GuidSource>::Get().Create();
  return id.Ok() ? std::optional(*id) : std::nullopt;
}

std::string GuidToString(const Guid& id) {
  const ByteView data4(id.data4);
  return Format("{%08x-%04x-%04x-%s-%s}", id.data1, id.data2, id.data3, ToHex(data4.first(2)).c_str(),
                ToHex(data4.subspan(2)).c_str());
}

std::optional<Guid> StringToGuid(std::string_view text) {
  const std::optional<Bytes> bytes = ParseTextLayout(text);
  if (!bytes) {
    return std::nullopt;
  }
  ByteReader in(*bytes);
  return WithData4({.data1 = in.U32Be(), .data2 = in.U16Be(), .data3 = in.U16Be()}, in);
}

Bytes GuidToBytes(const Guid& id) {
  return ByteWriter().U32Le(id.data1).U16Le(id.data2).U16Le(id.data3).Append(id.data4).Take();
}

std::optional<Guid> BytesToGuid(ByteView bytes) {
  ByteReader in(bytes);
  return WithData4({.data1 = in.U32Le(), .data2 = in.U16Le(), .data3 = in.U16Le()}, in);
}

}  // namespace zelmar::utilities
