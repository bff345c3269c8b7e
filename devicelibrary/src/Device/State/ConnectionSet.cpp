/*
 * Keeps the connections of a device in the order in which they were added, at most one for each
 * id. A mutex guards the list, and callers get copies of the shared pointers, which stay usable
 * after a connection is removed.
 */
#include "Device/State/ConnectionSet.h"

#include <algorithm>
#include <utility>

namespace zelmar::device {

using network::physical::ConnectionType;

namespace {

// The caller holds the mutex. True when something was erased.
bool EraseById(std::vector<ConnectionFacadePtr>& facades, const std::wstring& id) {
  return std::erase_if(facades, [&](const auto& facade) { return facade->GetConnection()->GetId() == id; }) > 0;
}

}  // namespace

void ConnectionSet::Add(ConnectionFacadePtr facade) {
  const std::lock_guard lock(mutex_);
  // A connection with a known id replaces the earlier one and moves to the end, behind others of
  // its type.
  EraseById(facades_, facade->GetConnection()->GetId());
  facades_.push_back(std::move(facade));
}

bool ConnectionSet::Remove(const std::wstring& connectionId) {
  const std::lock_guard lock(mutex_);
  return EraseById(facades_, connectionId);
}

void ConnectionSet::Clear() {
  const std::lock_guard lock(mutex_);
  facades_.clear();
}

std::vector<ConnectionFacadePtr> ConnectionSet::All() const {
  const std::lock_guard lock(mutex_);
  return facades_;
}

std::size_t ConnectionSet::Count() const {
  const std::lock_guard lock(mutex_);
  return facades_.size();
}

ConnectionFacadePtr ConnectionSet::Find(ConnectionType type) const {
  const std::lock_guard lock(mutex_);
  const auto found = std::ranges::find(facades_, type, &protocol::connection::Facade::GetType);
  return found == facades_.end() ? nullptr : *found;
}

std::vector<ConnectionFacadePtr> ConnectionSet::FirstOfEachKind() const {
  using enum ConnectionType;
  std::vector<ConnectionFacadePtr> firsts;
  // Find takes the mutex for each type, so it must not be held here, and the list may change
  // between two types. The order matters to callers who let later connections win.
  for (const ConnectionType type : {Usb, File, Socket, UdpSocket, Spi}) {
    if (auto facade = Find(type)) {
      firsts.push_back(std::move(facade));
    }
  }
  return firsts;
}

}  // namespace zelmar::device
