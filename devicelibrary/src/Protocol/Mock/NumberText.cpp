#include "Protocol/Mock/NumberText.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <vector>

#include "Utilities/Substrings.h"

namespace zelmar::protocol::channel {
namespace {

template <typename Number>
std::optional<Number> Parse(Number (*convert)(const char*, char**, int), const std::string& text, Base base) {
  char* end = nullptr;
  errno = 0;
  const Number number = convert(text.c_str(), &end, static_cast<int>(base));
  return end == text.c_str() || errno == ERANGE ? std::nullopt : std::optional(number);
}

template <typename Number>
Number Require(std::optional<Number> number, const std::string& text) {
  if (!number) {
    throw std::invalid_argument("The mock device holds \"" + text + "\" in place of a usable number.");
  }
  return *number;
}

}  // namespace

std::optional<std::int32_t> ParseInt(const std::string& text, Base base) {
  const std::optional<long long> number = Parse<long long>(std::strtoll, text, base);
  if (!number || *number < std::numeric_limits<std::int32_t>::min() ||
      *number > std::numeric_limits<std::uint32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(*number);
}

std::int32_t ReadInt(const std::string& text, Base base) { return Require(ParseInt(text, base), text); }

std::int64_t ReadInt64(const std::string& text) {
  return Require(Parse<long long>(std::strtoll, text, Base::Decimal), text);
}

std::uint64_t ReadFlags(const std::string& text) {
  return Require(Parse<unsigned long long>(std::strtoull, text, Base::Prefixed), text);
}

device::firmware::Version ReadVersion(const std::string& text) {
  const std::vector<std::string> parts = utilities::Split(text, '.');
  if (parts.size() < 3) {
    throw std::invalid_argument("The mock device holds \"" + text + "\" in place of a version.");
  }
  const auto part = [&](std::size_t index) { return static_cast<std::uint32_t>(ReadInt(parts[index])); };
  return {.major = part(0), .minor = part(1), .build = part(2)};
}

}  // namespace zelmar::protocol::channel
