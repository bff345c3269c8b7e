#include "Protocol/Packet/CameraPacket.h"

namespace zelmar::protocol::camera {

ReplyResult Packet::ParseReply(const PacketPtr& reply) const {
  const auto* answer = dynamic_cast<const Packet*>(reply.get());
  return answer != nullptr ? answer->result : ReplyResult{.failed = true};
}

}  // namespace zelmar::protocol::camera
