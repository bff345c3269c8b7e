#include "Protocol/Connection/NetworkConnectionFacade.h"

#include <string>

#include "Protocol/Channel/UDPEventChannelFacade.h"

namespace zelmar::protocol::connection {
namespace {

std::string PushEventKey(std::uint16_t port) { return channel::names::PushEvent + std::to_string(port); }

}  // namespace

std::shared_ptr<channel::Facade> NetworkConnectionFacade::OpenPushEventChannel(std::uint16_t port) {
  const std::lock_guard lock(eventsMutex_);
  if (port == 0 || FindChannel(PushEventKey(port))) {
    return nullptr;
  }
  const auto transport = network_.OpenEventChannel(port);
  if (!transport) {
    return nullptr;
  }
  auto facade = std::make_shared<channel::UDPEventChannelFacade>(transport);
  StoreChannel(PushEventKey(port), facade);
  return facade;
}

bool NetworkConnectionFacade::ClosePushEventChannel(std::uint16_t port) {
  const std::lock_guard lock(eventsMutex_);
  if (port == 0) {
    return false;
  }
  network_.CloseEventChannel(port);
  return RemoveChannel(PushEventKey(port));
}

}  // namespace zelmar::protocol::connection
