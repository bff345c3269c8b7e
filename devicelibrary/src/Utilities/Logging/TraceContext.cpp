#include "Utilities/Logging/TraceContext.h"

#include <ostream>
#include <string>

namespace zelmar::utilities::logging {

void TraceContext::Describe(std::ostream& out) const {
  if (kind == TraceKind::Base) {
    return;
  }
  if (kind == TraceKind::Cmd) {
    out << "Ctx:Cmd";
  } else if (kind == TraceKind::Pkt) {
    out << "Ctx:Pkt";
  }
  out << "-flags: " << std::to_string(flags);
}

std::unique_ptr<TraceContext> TraceContext::Clone() const { return std::make_unique<TraceContext>(*this); }

}  // namespace zelmar::utilities::logging
