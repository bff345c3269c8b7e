#include "Protocol/Channel/UDPEventChannelFacade.h"

#include <utility>

namespace zelmar::protocol::channel {
namespace {

constexpr std::chrono::milliseconds ReadTimeout{1000};

}  // namespace

PacketPtr UDPEventChannelFacade::Read() {
  auto event = channel_.ReadEvent(ReadTimeout);
  if (!event) {
    return nullptr;
  }
  TraceReply(GetRole(), *event);
  return MakeReply(Role::UniConnect, std::move(*event));
}

}  // namespace zelmar::protocol::channel
