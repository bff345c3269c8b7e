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
  std::uint64_t departures = 0;
  {
    std::unique_lock lock(mutex_);
    for (;;) {
      Entry& entry = EntryOf(containerId, kind, folded);
      if (auto channel = entry.channel.lock()) {
        return channel;
      }
      if (!entry.opener) {
        entry.opener = std::this_thread::get_id();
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
  }

  OpenedInterface opened = refusal(UsbInterfaceRefusal::Cause::DeviceLeft);
  try {
    opened = open();
  } catch (...) {
    Finish(containerId, kind, folded, departures, nullptr);
    throw;
  }
  auto* channel = std::get_if<std::shared_ptr<Channel>>(&opened);
  if (!Finish(containerId, kind, folded, departures, channel != nullptr ? *channel : nullptr) && channel != nullptr) {
    return refusal(UsbInterfaceRefusal::Cause::DeviceLeft);  // The only handle of it closes here.
  }
  return opened;
}

void UsbInterfaceHandles::Forget(const platform::Guid& containerId) {
  {
    const std::lock_guard lock(mutex_);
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

bool UsbInterfaceHandles::Finish(const platform::Guid& containerId, UsbInterfaceKind kind, const std::wstring& name,
                                 std::uint64_t departures, const std::shared_ptr<Channel>& channel) {
  bool kept = false;
  {
    const std::lock_guard lock(mutex_);
    // After a departure, Forget has dropped the entry, and a newer open may be under way on a new one.
    if (DeparturesOf(containerId) == departures) {
      Entry& entry = EntryOf(containerId, kind, name);
      entry.opener.reset();
      entry.channel = channel;
      kept = true;
    }
    std::erase_if(entries_, [](const Entry& entry) { return !entry.opener && entry.channel.expired(); });
  }
  opened_.notify_all();
  return kept;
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
