#include "Utilities/Logging/TraceEntry.h"

#include <algorithm>
#include <sstream>

#include "Platform/LocalTime.h"
#include "Platform/Service.h"
#include "Utilities/Format.h"

namespace zelmar::utilities::logging {
namespace {

const char* Name(TraceLevel level) {
  switch (level) {
    case TraceLevel::Base:
      return "Base";
    case TraceLevel::Critical:
      return "Critical";
    case TraceLevel::Fatal:
      return "Fatal";
    case TraceLevel::Error:
      return "Error";
    case TraceLevel::Warning:
      return "Warning";
    case TraceLevel::Info:
      return "Info";
    case TraceLevel::Verbose:
      return "Verbose";
    case TraceLevel::All:
      return "All";
  }
  return "";
}

const char* Name(TraceKind kind) {
  switch (kind) {
    case TraceKind::Base:
      return "Base";
    case TraceKind::Cmd:
      return "Cmd";
    case TraceKind::Pkt:
      return "Pkt";
  }
  return "";
}

// "12/31/25 23:59:58.042". The strftime of Windows' C library lacks %D and %T.
std::string Timestamp(std::chrono::system_clock::time_point time) {
  const auto seconds = std::chrono::floor<std::chrono::seconds>(time);
  const auto milliseconds = std::chrono::floor<std::chrono::milliseconds>(time - seconds);
  const std::tm local = platform::Service<platform::LocalTime>::Get()
                            .ToCalendar(std::chrono::system_clock::to_time_t(seconds))
                            .ValueOr({});
  return Format("%02d/%02d/%02d %02d:%02d:%02d.%03d", local.tm_mon + 1, local.tm_mday, local.tm_year % 100,
                local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(milliseconds.count()));
}

}  // namespace

TraceEntry::TraceEntry(TraceLevel entryLevel, TraceKind entryKind, const TraceContext* currentContext)
    : time(std::chrono::system_clock::now()),
      level(entryLevel),
      kind(entryKind),
      context(currentContext != nullptr ? currentContext->Clone() : nullptr) {}

void TraceEntry::SetData(ByteView bytes) { data = ToBytes(bytes.first(std::min(bytes.size(), MaxData))); }

std::string TraceEntry::ToLine() const {
  std::ostringstream line;
  line << Timestamp(time) << '(' << Name(level) << '-' << Name(kind) << ") ";
  if (context) {
    line << '(';
    context->Describe(line);
    line << ") ";
  }
  line << message << ' ';
  if (!data.empty()) {
    line << "Buf:" << ToHex(data, " ") << ' ';
  }
  line << '\n';
  return line.str();
}

}  // namespace zelmar::utilities::logging
