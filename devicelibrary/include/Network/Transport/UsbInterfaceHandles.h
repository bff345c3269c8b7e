#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "Network/Transport/Channel.h"
#include "Network/Transport/UsbInterfaceRefusal.h"
#include "Platform/Guid.h"
#include "Utilities/Event/HandlerList.h"
#include "Utilities/Event/Subscription.h"

namespace zelmar::network::transport {

using OpenedInterface = std::variant<std::shared_ptr<Channel>, UsbInterfaceRefusal>;

// The channels that are open on the interfaces of USB devices, by device and interface. Every connection object of a
// device asks here before it opens one of them, so that a connection, the one that replaces it and a refresh of
// either share one handle of each interface, which closes when the last of them lets go: a WinUSB interface serves
// one handle at a time, and a second handle of a collection would take the first one's reports. It keeps no channel
// alive. Safe to use from any thread.
class UsbInterfaceHandles {
 public:
  // The channel that is open on the interface `name` (a path; for a camera the instance id) of the device, or else the
  // one that `open` gives. An open that another thread has under way is waited for and shared. One that the device's
  // departure overtakes may have reached the device that left or the one that came back under the same names, so its
  // channel is let go of and it counts as refused.
  OpenedInterface Open(const platform::Guid& containerId, UsbInterfaceKind kind, const std::wstring& name,
                       const std::function<OpenedInterface()>& open);

  // The device has left. Its channels that are open stay with their users, but are of a device that has gone: none is
  // given out again, even once a device with the same names has come back.
  void Forget(const platform::Guid& containerId);

  // Whether, since the last call, the last user has let go of a channel of a device that had left while the system
  // refused an open of the same interface. The system tells of a departure only after the device has gone, so an open
  // made before that may have reached the device that came back in its place; the handle keeps the interface from that
  // device's own connection until it closes.
  bool TakeReleasedBlockers();

  // Calls `handler` whenever TakeReleasedBlockers may have news: once a channel of a device that had left has closed,
  // or an open of its interface that began before has ended. It runs on the thread that let go of the channel or made
  // the open, with no lock of this held, and is not called once the subscription has ended.
  [[nodiscard]] utilities::event::Subscription SubscribeToReleases(std::function<void()> handler);

 private:
  // What the channel of one open shares with the records of it.
  struct HandleState {
    // Once the last user of the channel has let go of it, or once the open has ended without a handle.
    std::atomic<bool> closed = false;
    std::atomic<bool> retired = false;  // Its device has left.
  };

  struct Entry {
    platform::Guid containerId;
    UsbInterfaceKind kind = UsbInterfaceKind::HidCollection;
    std::wstring name;  // In lower case: the system is careless about the case of paths.
    std::weak_ptr<Channel> channel;
    std::shared_ptr<HandleState> state;
    std::optional<std::thread::id> opener;  // While an open is under way.
  };

  // A channel that was open, or being opened, when its device left.
  struct Retired {
    platform::Guid containerId;
    UsbInterfaceKind kind = UsbInterfaceKind::HidCollection;
    std::wstring name;  // In lower case.
    std::shared_ptr<const HandleState> state;
    std::uint64_t number = 0;       // In the order of retirement.
    std::size_t opensUnderWay = 0;  // Opens of the same interface that began while it was kept.
    bool blocking = false;          // Such an open was refused by the system.
  };

  struct Departures {
    platform::Guid containerId;
    std::uint64_t count = 0;
  };

  // Ends an open under way, and keeps its channel unless the device has left since it began. False if not kept.
  bool Finish(const platform::Guid& containerId, UsbInterfaceKind kind, const std::wstring& name,
              std::uint64_t departures, std::uint64_t lastRetired, bool refused,
              const std::shared_ptr<Channel>& channel, std::shared_ptr<HandleState> state);
  Entry& EntryOf(const platform::Guid& containerId, UsbInterfaceKind kind, const std::wstring& name);
  std::uint64_t DeparturesOf(const platform::Guid& containerId) const;

  // Marks the handle closed, and tells of it if its device has left.
  static void Close(HandleState& state, const utilities::event::HandlerList& releases);

  mutable std::mutex mutex_;  // Guards entries_, departures_, retired_ and retiredCount_.
  std::condition_variable opened_;
  std::vector<Entry> entries_;
  std::vector<Departures> departures_;
  std::vector<Retired> retired_;
  std::uint64_t retiredCount_ = 0;

  // Shared with the channels, which may outlive this.
  const std::shared_ptr<utilities::event::HandlerList> releases_ = std::make_shared<utilities::event::HandlerList>();
};

// Through `handles` when it is given, or else by `open` alone.
OpenedInterface OpenInterface(UsbInterfaceHandles* handles, const platform::Guid& containerId, UsbInterfaceKind kind,
                              const std::wstring& name, const std::function<OpenedInterface()>& open);

}  // namespace zelmar::network::transport
