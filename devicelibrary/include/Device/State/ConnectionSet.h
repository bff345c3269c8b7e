#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Network/Physical/Connection.h"
#include "Protocol/Connection/Facade.h"

namespace zelmar::device {

using ConnectionFacadePtr = std::shared_ptr<protocol::connection::Facade>;

// The connections of one device, in the order in which they were attached. Any thread may use it.
class ConnectionSet {
 public:
  // Takes the place of a connection with the same id, but goes to the end.
  void Add(ConnectionFacadePtr facade);

  // False when no connection has the id.
  bool Remove(const std::wstring& connectionId);
  void Clear();

  std::vector<ConnectionFacadePtr> All() const;
  std::size_t Count() const;
  bool IsEmpty() const { return Count() == 0; }

  // The first connection of the kind, or null.
  ConnectionFacadePtr Find(network::physical::ConnectionType type) const;

  // The physical connection under that facade. Null also when it is of another class.
  template <typename Physical>
  std::shared_ptr<Physical> FindPhysical(network::physical::ConnectionType type) const {
    const ConnectionFacadePtr facade = Find(type);
    return facade != nullptr ? std::dynamic_pointer_cast<Physical>(facade->GetConnection()) : nullptr;
  }

  // The first connection of each kind that there is, in the order USB, file, mock server, UDP, SPI. These are the ones
  // that the agents use; the first of them says what the device is.
  std::vector<ConnectionFacadePtr> FirstOfEachKind() const;

 private:
  mutable std::mutex mutex_;  // Guards facades_.
  std::vector<ConnectionFacadePtr> facades_;
};

}  // namespace zelmar::device
