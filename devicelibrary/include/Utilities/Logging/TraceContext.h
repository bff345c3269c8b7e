#pragma once

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <memory>

namespace zelmar::utilities::logging {

enum class TraceKind : std::uint32_t { Base = 0, Cmd = 1, Pkt = 2 };

// A field of a context. Its owner updates it while any thread that traces may be copying it.
template <typename T>
class TraceCounter : public std::atomic<T> {
 public:
  TraceCounter(T value = {}) : std::atomic<T>(value) {}
  TraceCounter(const TraceCounter& other) : std::atomic<T>(other.load()) {}

  using std::atomic<T>::operator=;
};

// What the system is working on. Each trace entry keeps a snapshot of the context that was current.
class TraceContext {
 public:
  explicit TraceContext(TraceKind contextKind = TraceKind::Base, std::uint32_t initialFlags = 0)
      : kind(contextKind), flags(initialFlags) {}
  TraceContext(const TraceContext&) = default;
  virtual ~TraceContext() = default;

  // Subclasses call this first, then add their own fields.
  virtual void Describe(std::ostream& out) const;

  virtual std::unique_ptr<TraceContext> Clone() const;

  const TraceKind kind;
  TraceCounter<std::uint32_t> flags;  // How far the owner's work has come.
};

}  // namespace zelmar::utilities::logging
