#include "Network/Transport/UsbInterfaceHandles.h"

#include <algorithm>
#include <utility>

#include "Utilities/Text.h"

namespace zelmar::network::transport {

OpenedInterface UsbInterfaceHandles::Open(const platform::Guid& containerId, UsbInterfaceKind kind,
                                          const std::wstring& name, const std::function<OpenedInterface()>& open) {
  const auto refusal = [&](UsbInterfaceRefusal::Cause cause) {
    return UsbInterfaceRefusal{.kind = kind, .name = name, .cause = cause};
  };
  const std::wstring folded = utilities::ToLower(name);
  const auto sameInterface = [&](const Retired& retired) {
    return retired.containerId == containerId && retired.kind == kind && retired.name == folded;
  };
  std::uint64_t departures = 0;
  std::uint64_t lastRetired = 0;
  // Made before the open, so that a departure heard of while it is under way keeps it as a channel of the device that
  // left: its handle, once made, may be on the device that came back.
  const auto state = std::make_shared<HandleState>();
  {
    std::unique_lock lock(mutex_);
    for (;;) {
      Entry& entry = EntryOf(containerId, kind, folded);
      if (auto channel = entry.channel.lock()) {
        return channel;
      }
      if (!entry.opener) {
        entry.opener = std::this_thread::get_id();
        entry.state = state;
        break;
      }
      // A thread that is itself opening the interface would wait for ever: for it the interface is not open yet.
      if (*entry.opener == std::this_thread::get_id()) {
        return refusal(UsbInterfaceRefusal::Cause::BeingOpened);
      }
      // Once that open has ended, its channel is taken; if it gave none, this makes its own try, and its handle is
      // the one that the others then share.
      opened_.wait(lock);
    }
    departures = DeparturesOf(containerId);
    // Kept until this open has ended, so that a refusal that a handle of the departed device causes is not missed.
    lastRetired = retiredCount_;
    for (Retired& retired : retired_) {
      retired.opensUnderWay += sameInterface(retired) ? 1 : 0;
    }
  }

  OpenedInterface opened = refusal(UsbInterfaceRefusal::Cause::DeviceLeft);
  try {
    opened = open();
  } catch (...) {
    Finish(containerId, kind, folded, departures, lastRetired, false, nullptr, nullptr);
    Close(*state, *releases_);
    throw;
  }
  const auto* refused = std::get_if<UsbInterfaceRefusal>(&opened);
  const bool systemRefused = refused != nullptr && refused->cause == UsbInterfaceRefusal::Cause::Refused;
  std::shared_ptr<Channel> shared;
  if (auto* channel = std::get_if<std::shared_ptr<Channel>>(&opened); channel != nullptr && *channel != nullptr) {
    // Every user shares this one. The handle closes with the last of them, and only then does it count as closed.
    Channel* const raw = channel->get();
    shared =
        std::shared_ptr<Channel>(raw, [handle = std::move(*channel), state, releases = releases_](Channel*) mutable {
          handle.reset();
          Close(*state, *releases);
        });
  }
  const bool kept = Finish(containerId, kind, folded, departures, lastRetired, systemRefused, shared, state);
  if (shared == nullptr) {
    Close(*state, *releases_);  // It made no handle.
    return opened;
  }
  if (!kept) {
    return refusal(UsbInterfaceRefusal::Cause::DeviceLeft);  // The only handle of it closes here.
  }
  return shared;
}

void UsbInterfaceHandles::Forget(const platform::Guid& containerId) {
  {
    const std::lock_guard lock(mutex_);
    for (const Entry& entry : entries_) {
      if (entry.containerId != containerId || entry.state == nullptr) {
        continue;
      }
      // Marked before it is looked at, as Close does the opposite: either this sees the handle closed, or Close sees
      // it retired and tells of its closing.
      entry.state->retired.store(true);
      if (!entry.state->closed.load()) {
        retired_.push_back({.containerId = entry.containerId,
                            .kind = entry.kind,
                            .name = entry.name,
                            .state = entry.state,
                            .number = ++retiredCount_});
      }
    }
    std::erase_if(entries_, [&](const Entry& entry) { return entry.containerId == containerId; });
    const auto found = std::ranges::find(departures_, containerId, &Departures::containerId);
    if (found != departures_.end()) {
      ++found->count;
    } else {
      departures_.push_back({.containerId = containerId, .count = 1});
    }
  }
  opened_.notify_all();
}

bool UsbInterfaceHandles::TakeReleasedBlockers() {
  bool released = false;
  const std::lock_guard lock(mutex_);
  std::erase_if(retired_, [&](const Retired& retired) {
    if (!retired.state->closed.load() || retired.opensUnderWay > 0) {
      return false;
    }
    released = released || retired.blocking;
    return true;
  });
  return released;
}

bool UsbInterfaceHandles::Finish(const platform::Guid& containerId, UsbInterfaceKind kind, const std::wstring& name,
                                 std::uint64_t departures, std::uint64_t lastRetired, bool refused,
                                 const std::shared_ptr<Channel>& channel, std::shared_ptr<HandleState> state) {
  bool kept = false;
  bool releasedRetired = false;
  {
    const std::lock_guard lock(mutex_);
    // Those that were kept when the open began; a refusal may have been the work of their handles.
    for (Retired& retired : retired_) {
      if (retired.number <= lastRetired && retired.containerId == containerId && retired.kind == kind &&
          retired.name == name) {
        --retired.opensUnderWay;
        retired.blocking = retired.blocking || refused;
        releasedRetired = releasedRetired || (retired.opensUnderWay == 0 && retired.state->closed.load());
      }
    }
    // After a departure, Forget has dropped the entry, and a newer open may be under way on a new one.
    if (DeparturesOf(containerId) == departures) {
      Entry& entry = EntryOf(containerId, kind, name);
      entry.opener.reset();
      entry.channel = channel;
      entry.state = std::move(state);
      kept = true;
    }
    std::erase_if(entries_, [](const Entry& entry) { return !entry.opener && entry.channel.expired(); });
  }
  opened_.notify_all();
  // A handle that closed while this open was under way was kept for its outcome.
  if (releasedRetired) {
    releases_->Call(nullptr, nullptr);
  }
  return kept;
}

utilities::event::Subscription UsbInterfaceHandles::SubscribeToReleases(std::function<void()> handler) {
  return releases_->Add([handler = std::move(handler)](void*, const void*) { handler(); });
}

void UsbInterfaceHandles::Close(HandleState& state, const utilities::event::HandlerList& releases) {
  state.closed.store(true);
  if (state.retired.load()) {
    releases.Call(nullptr, nullptr);
  }
}

UsbInterfaceHandles::Entry& UsbInterfaceHandles::EntryOf(const platform::Guid& containerId, UsbInterfaceKind kind,
                                                         const std::wstring& name) {
  const auto found = std::ranges::find_if(entries_, [&](const Entry& entry) {
    return entry.containerId == containerId && entry.kind == kind && entry.name == name;
  });
  return found != entries_.end() ? *found
                                 : entries_.emplace_back(Entry{.containerId = containerId, .kind = kind, .name = name});
}

std::uint64_t UsbInterfaceHandles::DeparturesOf(const platform::Guid& containerId) const {
  const auto found = std::ranges::find(departures_, containerId, &Departures::containerId);
  return found != departures_.end() ? found->count : 0;
}

OpenedInterface OpenInterface(UsbInterfaceHandles* handles, const platform::Guid& containerId, UsbInterfaceKind kind,
                              const std::wstring& name, const std::function<OpenedInterface()>& open) {
  return handles != nullptr ? handles->Open(containerId, kind, name, open) : open();
}

}  // namespace zelmar::network::transport
