#include "Protocol/Channel/UDPSockChannelFacade.h"

#include <utility>

#include "Utilities/ByteWriter.h"

namespace zelmar::protocol::channel {
namespace {

constexpr std::chrono::milliseconds ReadTimeout{300};

}  // namespace

bool UDPSockChannelFacade::Write(const PacketPtr& packet) {
  utilities::ByteWriter datagram;
  if (!NameContains(names::UniConnect)) {
    datagram.U8(ReportIdsOf(GetRole()).write);
  }
  datagram.Append(packet->frame);
  TraceRequest(GetRole(), datagram.View());
  // What waits on the link answers an older request, which has given up on it.
  channel_.DropWaiting();
  return channel_.Write(datagram.View());
}

PacketPtr UDPSockChannelFacade::Read() {
  utilities::Bytes datagram = channel_.Read(ReadTimeout).value_or(utilities::Bytes{});
  TraceReply(GetRole(), datagram);
  return MakeReply(GetRole(), std::move(datagram));
}

}  // namespace zelmar::protocol::channel
