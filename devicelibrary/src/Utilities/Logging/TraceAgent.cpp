#include "Utilities/Logging/TraceAgent.h"

#include <algorithm>
#include <ostream>
#include <utility>

#include "Platform/DebuggerOutput.h"
#include "Platform/Immortal.h"
#include "Platform/Service.h"
#include "Utilities/ScopeExit.h"

namespace zelmar::utilities::logging {

void Trace(TraceLevel level, TraceKind kind, const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  const ScopeExit end([&] { va_end(arguments); });
  TraceAgent::Instance().TraceList(level, kind, {}, format, arguments);
}

void TraceBytes(TraceLevel level, TraceKind kind, ByteView data, const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  const ScopeExit end([&] { va_end(arguments); });
  TraceAgent::Instance().TraceList(level, kind, data, format, arguments);
}

TraceAgent& TraceAgent::Instance() {
  static const platform::Immortal<TraceAgent> agent;
  return *agent;
}

void TraceAgent::Initialize(std::uint16_t maxEntries, bool debugPrint) {
  {
    const std::lock_guard lock(mutex_);
    entries_.clear();
    entries_.reserve(maxEntries);
    index_ = 0;
    context_.reset();
    maxEntries_ = maxEntries;
    debugPrint_ = debugPrint;
  }
  Trace(TraceLevel::Base, TraceKind::Base, {}, "Initialized tracing with %u max entries and debug_print: %s",
        unsigned{maxEntries}, debugPrint ? "true" : "false");
}

void TraceAgent::Trace(TraceLevel level, TraceKind kind, ByteView data, const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  const ScopeExit end([&] { va_end(arguments); });
  TraceList(level, kind, data, format, arguments);
}

void TraceAgent::TraceList(TraceLevel level, TraceKind kind, ByteView data, const char* format,
                           std::va_list arguments) {
  if (!IsEnabled()) {
    return;
  }
  TraceEntry entry(level, kind, GetContext().get());
  entry.message = FormatList(format, arguments);
  entry.SetData(data);
  Record(std::move(entry));
}

void TraceAgent::SetFilter(TraceLevel level, std::vector<TraceKind> kinds) {
  const std::lock_guard lock(mutex_);
  filterLevel_ = level;
  filterKinds_ = std::move(kinds);
}

void TraceAgent::SetContext(std::shared_ptr<TraceContext> context) {
  const std::lock_guard lock(mutex_);
  context_.swap(context);
}

std::shared_ptr<TraceContext> TraceAgent::GetContext() const {
  const std::lock_guard lock(mutex_);
  return context_;
}

void TraceAgent::Dump(std::ostream& out, std::uint16_t count) const {
  const std::lock_guard lock(mutex_);
  const std::size_t stored = entries_.size();
  for (std::size_t age = std::min<std::size_t>(count, stored); age > 0; --age) {
    const TraceEntry& entry = entries_[(index_ + stored - age) % stored];
    if (PassesFilter(entry)) {
      out << entry.ToLine();
    }
  }
}

void TraceAgent::Record(TraceEntry entry) {
  const std::lock_guard lock(mutex_);
  if (!IsEnabled()) {
    return;
  }
  // Mirrored under the mutex, so that the lines appear in the order of the ring.
  if (debugPrint_ && PassesFilter(entry)) {
    platform::Service<platform::DebuggerOutput>::Get().Write(entry.ToLine());
  }
  if (index_ < entries_.size()) {
    entries_[index_] = std::move(entry);
  } else {
    entries_.push_back(std::move(entry));
  }
  index_ = (index_ + 1) % maxEntries_;
}

bool TraceAgent::PassesFilter(const TraceEntry& entry) const {
  return entry.level <= filterLevel_ &&
         (filterKinds_.empty() || std::ranges::find(filterKinds_, entry.kind) != filterKinds_.end());
}

}  // namespace zelmar::utilities::logging
