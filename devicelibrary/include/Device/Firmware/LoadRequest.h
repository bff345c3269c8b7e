#pragma once

#include <functional>

#include "Device/State/DeviceEvents.h"
#include "Utilities/Bytes.h"

namespace zelmar::device::firmware {

// The states that end a load, a resume or a reset. Each has exactly one event with one of them.
namespace final_state {
inline constexpr char Complete[] = "complete";
inline constexpr char Failure[] = "failure";
inline constexpr char Abandoned[] = "abandoned";
}  // namespace final_state

inline bool IsFinal(const LoadEvent& event) {
  return event.state == final_state::Complete || event.state == final_state::Failure ||
         event.state == final_state::Abandoned;
}

using LoadListener = std::function<void(const LoadEvent&)>;

struct LoadRequest {
  utilities::SharedBytes image;
  bool resetAfterLoad = true;  // The load is then complete only when the device is back.
  bool fullErase = true;       // Only a QORB5 has a choice.

  // Hears the events of this load and of no other: one at a time, on any thread, and none after the load has returned.
  LoadListener listener{};
};

}  // namespace zelmar::device::firmware
