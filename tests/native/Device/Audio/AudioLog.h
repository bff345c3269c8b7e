#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Device/Device.h"
#include "support/EventRecorder.h"
#include "support/Services/ShortenedClock.h"

namespace zelmar::test {

// While it lives, a tone or a calibration outlasts the test.
class [[nodiscard]] EndlessPauses : ScopedClockFactors {
 public:
  EndlessPauses() : ScopedClockFactors({.pause = 1000}) {}
};

// All that a device's audio operations report, in order, as lines:
//
//   "complete 100 Finished."   a playback event, with "!" before an error
//   "FastTrainFinished"        a status event
//   "-> ErrorRead: Message."   a response
class AudioLog {
 public:
  using Lines = std::vector<std::string>;

  explicit AudioLog(Device& device)
      : playback_(device.Events().playback.Subscribe([lines = lines_](const device::audio::PlaybackEvent& event) {
          lines->Add((event.error ? "!" : "") + event.phase + " " + std::to_string(event.percent) + " " +
                     event.message);
        })),
        status_(device.Events().status.Subscribe(
            [lines = lines_](const device::configuration::StatusEvent& event) { lines->Add(event.name); })) {}

  Device::ResponseCallback Callback() const {
    return [lines = lines_](const device::command::ResponsePtr& response) {
      lines->Add("-> " + response->status + (response->message.empty() ? "" : ": " + response->message));
    };
  }

  bool HasResponse() const {
    const Lines lines = lines_->Events();
    return std::ranges::any_of(lines, IsResponse);
  }

  // Waits for a response, and gives the lines since the last call.
  Lines Take() const { return lines_->WaitFor(IsResponse) ? lines_->Take() : Lines{"no response"}; }

 private:
  static bool IsResponse(const std::string& line) { return line.starts_with("->"); }

  const std::shared_ptr<EventRecorder<std::string>> lines_ = std::make_shared<EventRecorder<std::string>>();
  utilities::event::Subscription playback_;
  utilities::event::Subscription status_;
};

// The lines of an operation that fails with this response.
inline AudioLog::Lines Failure(const std::string& status, const std::string& message) {
  return {"!failure 0 " + message, "-> " + status + ": " + message};
}

}  // namespace zelmar::test
