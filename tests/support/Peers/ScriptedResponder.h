#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "support/Peers/Queues.h"
#include "support/Usb/FakeUsbDevice.h"

namespace zelmar::test {

// Accepts and records whatever it is sent, and gives the queued answers in order.
class ScriptedResponder final : public UsbResponder {
 public:
  void Queue(utilities::Bytes answer) {
    const std::lock_guard lock(mutex_);
    answers_.push_back(std::move(answer));
  }

  std::vector<utilities::Bytes> Received() const {
    const std::lock_guard lock(mutex_);
    return received_;
  }

  // The report id of each read.
  utilities::Bytes Asked() const {
    const std::lock_guard lock(mutex_);
    return asked_;
  }

  bool Receive(const utilities::Bytes& data) override {
    const std::lock_guard lock(mutex_);
    received_.push_back(data);
    return true;
  }

  std::optional<utilities::Bytes> Send(std::uint8_t reportId) override {
    const std::lock_guard lock(mutex_);
    asked_.push_back(reportId);
    return TakeNext(answers_);
  }

 private:
  mutable std::mutex mutex_;
  std::deque<utilities::Bytes> answers_;
  std::vector<utilities::Bytes> received_;
  utilities::Bytes asked_;
};

}  // namespace zelmar::test
