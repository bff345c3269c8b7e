#pragma once

#include <cstdint>

#include "Utilities/Logging/TraceContext.h"

namespace zelmar::device::command {

// Marks the trace entries that are written while a command is made and run.
class TraceContextCmd : public utilities::logging::TraceContext {
 public:
  // Each stage adds its number to the flags.
  static constexpr std::uint32_t Created = 10000;
  static constexpr std::uint32_t ExchangeStarted = 100;
  static constexpr std::uint32_t Reading = 200;

  TraceContextCmd() : TraceContext(utilities::logging::TraceKind::Cmd) {}

  void Describe(std::ostream& out) const override;
  std::unique_ptr<TraceContext> Clone() const override;

  utilities::logging::TraceCounter<std::uint8_t> sequence;
  utilities::logging::TraceCounter<std::uint32_t> attempt;
  utilities::logging::TraceCounter<std::uint32_t> readsLeft;
};

}  // namespace zelmar::device::command
