#include "Device/Command/TraceContextCmd.h"

#include <ostream>

namespace zelmar::device::command {

void TraceContextCmd::Describe(std::ostream& out) const {
  TraceContext::Describe(out);
  out << " S:" << unsigned{sequence.load()} << " A:" << attempt.load() << " R:" << readsLeft.load();
}

std::unique_ptr<utilities::logging::TraceContext> TraceContextCmd::Clone() const {
  return std::make_unique<TraceContextCmd>(*this);
}

}  // namespace zelmar::device::command
