#pragma once

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <vector>

#include "Utilities/Bytes.h"
#include "Utilities/Format.h"
#include "Utilities/Logging/TraceContext.h"
#include "Utilities/Logging/TraceEntry.h"

namespace zelmar::utilities::logging {

// Trace into the process's agent, printf-style, without or with data. While tracing is off they format and allocate
// nothing. They throw std::runtime_error if the format cannot be applied.
void Trace(TraceLevel level, TraceKind kind, const char* format, ...) ZELMAR_PRINTF(3, 4);
void TraceBytes(TraceLevel level, TraceKind kind, ByteView data, const char* format, ...) ZELMAR_PRINTF(4, 5);

// The diagnostic recorder: a ring of the latest entries, which it can mirror to the debugger. Any thread may use it.
class TraceAgent {
 public:
  // The process's agent. It starts switched off.
  static TraceAgent& Instance();

  // Forgets the entries and the context, but not the filter. A capacity of 0 switches tracing off.
  void Initialize(std::uint16_t maxEntries, bool debugPrint);

  bool IsEnabled() const { return maxEntries_ > 0; }

  void Trace(TraceLevel level, TraceKind kind, ByteView data, const char* format, ...) ZELMAR_PRINTF(5, 6);
  void TraceList(TraceLevel level, TraceKind kind, ByteView data, const char* format, std::va_list arguments)
      ZELMAR_PRINTF(5, 0);

  // Limits the mirror and Dump to the levels up to `level`, and to `kinds` unless that is empty. The ring keeps all.
  void SetFilter(TraceLevel level, std::vector<TraceKind> kinds);

  // A null context clears it.
  void SetContext(std::shared_ptr<TraceContext> context);
  std::shared_ptr<TraceContext> GetContext() const;

  // Writes those of the newest `count` entries that pass the filter, oldest first.
  void Dump(std::ostream& out, std::uint16_t count) const;

 private:
  void Record(TraceEntry entry);
  bool PassesFilter(const TraceEntry& entry) const;

  mutable std::mutex mutex_;
  std::atomic<std::uint16_t> maxEntries_ = 0;  // Written under the mutex; also read without it.
  std::vector<TraceEntry> entries_;
  std::size_t index_ = 0;  // Where the next entry goes.
  std::shared_ptr<TraceContext> context_;
  bool debugPrint_ = false;
  TraceLevel filterLevel_ = TraceLevel::All;
  std::vector<TraceKind> filterKinds_;
};

}  // namespace zelmar::utilities::logging
