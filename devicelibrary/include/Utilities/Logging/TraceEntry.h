#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Utilities/Bytes.h"
#include "Utilities/Logging/TraceContext.h"

namespace zelmar::utilities::logging {

enum class TraceLevel : std::int32_t {
  Base = 0,
  Critical = 1,
  Fatal = 2,
  Error = 3,
  Warning = 4,
  Info = 5,
  Verbose = 6,
  All = 100,
};

struct TraceEntry {
  static constexpr std::size_t MaxData = 64;

  // Takes the time, and a snapshot of the context if there is one.
  TraceEntry(TraceLevel entryLevel, TraceKind entryKind, const TraceContext* currentContext);

  // Keeps the first MaxData bytes.
  void SetData(ByteView bytes);

  // The entry as one line of text, newline included.
  std::string ToLine() const;

  std::chrono::system_clock::time_point time;
  TraceLevel level;
  TraceKind kind;
  std::shared_ptr<const TraceContext> context;
  std::string message;
  Bytes data;
};

}  // namespace zelmar::utilities::logging
