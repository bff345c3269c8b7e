#pragma once

#include <cstdint>

#include "Protocol/Channel/Framing.h"
#include "Utilities/ByteWriter.h"

namespace zelmar::protocol::channel {

// A request as it goes over USB, before padding: the role's report id, then the frame.
inline utilities::Bytes WithReportId(Role role, std::uint16_t productId, utilities::ByteView frame) {
  // The QORB7 expects a zero between the two on its configuration channel.
  constexpr std::uint16_t Qorb7ProductId = 0x0001;
  const std::size_t leadingZeros = role == Role::Config && productId == Qorb7ProductId ? 1 : 0;
  return utilities::ByteWriter().U8(ReportIdsOf(role).write).Zeros(leadingZeros).Append(frame).Take();
}

}  // namespace zelmar::protocol::channel
