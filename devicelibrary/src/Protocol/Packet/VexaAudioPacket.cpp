#include "Protocol/Packet/VexaAudioPacket.h"

#include "Protocol/Packet/Outcomes.h"

namespace zelmar::protocol::vexa_audio {
namespace {

ReplyResult Check(const Packet* block) {
  if (block == nullptr || block->IsVoid()) {
    return WithStatus(Failed(ReplyProtocol::VexaAudio, "ErrorVoidReply", TimedOutMessage), NoDeviceStatus);
  }
  ReplyResult result = Succeeded(ReplyProtocol::VexaAudio, "Success");
  result.payload = utilities::Share(block->payload);
  return result;
}

}  // namespace

Packet::Packet(utilities::Bytes block) { payload = std::move(block); }

ReplyResult Packet::ParseReply() const { return Check(this); }

ReplyResult Packet::ParseReply(const PacketPtr& reply) const { return Check(dynamic_cast<const Packet*>(reply.get())); }

}  // namespace zelmar::protocol::vexa_audio
