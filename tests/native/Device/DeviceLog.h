#pragma once

#include <string>
#include <vector>

#include "Device/DeviceManager.h"
#include "Utilities/Text.h"
#include "support/EventRecorder.h"

namespace zelmar::test {

using Lines = std::vector<std::string>;

// The events of a device, and of its manager if one is given, in one sequence. A component's read "connected <id>".
class DeviceLog {
 public:
  explicit DeviceLog(Device& device, DeviceManager* manager = nullptr) {
    connection_ = device.Events().connection.Subscribe([this, &device](const device::connection::Event& event) {
      static constexpr const char* Names[] = {"connected", "disconnected", "resetting", "reconnected"};
      const bool isComponent = event.id != device.GetDeviceId();
      lines_.Add(Names[static_cast<int>(event.status)] + (isComponent ? " " + utilities::WideToUtf8(event.id) : ""));
    });
    status_ = device.Events().status.Subscribe(
        [this](const device::configuration::StatusEvent& event) { lines_.Add(event.name); });
    if (manager != nullptr) {
      list_ = manager->Subscribe(&lines_);
    }
  }

  // Waits for at least that many events, and takes all that have come.
  Lines Next(std::size_t count) {
    static_cast<void>(lines_.WaitForCount(count));
    return lines_.Take();
  }

 private:
  EventRecorder<std::string> lines_;
  utilities::event::Subscription connection_;
  utilities::event::Subscription status_;
  utilities::event::Subscription list_;
};

}  // namespace zelmar::test
