#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <variant>

namespace zelmar::platform {

// An operating system call that failed, and the code that it gave.
struct Failure {
  std::string_view call;  // Always a literal.
  std::int64_t code = 0;
};

// What a back end returns: the data of a call, or its failure.
template <typename T = std::monostate>
class [[nodiscard]] Result {
 public:
  Result() = default;
  Result(T value) : outcome_(std::move(value)) {}
  Result(Failure failure) : outcome_(failure) {}

  bool Ok() const { return std::holds_alternative<T>(outcome_); }
  const Failure& Error() const { return std::get<Failure>(outcome_); }

  T& operator*() { return std::get<T>(outcome_); }
  const T& operator*() const { return std::get<T>(outcome_); }
  T* operator->() { return &**this; }
  const T* operator->() const { return &**this; }

  T ValueOr(T fallback) && { return Ok() ? std::move(**this) : std::move(fallback); }

 private:
  std::variant<T, Failure> outcome_;
};

}  // namespace zelmar::platform
