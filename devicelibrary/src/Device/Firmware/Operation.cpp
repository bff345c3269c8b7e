#include "Device/Firmware/Operation.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace zelmar::device::firmware {
namespace {

using namespace std::chrono_literals;

// Each is worth one percent, so that the count suits the time that the product takes to restart.
std::chrono::seconds ResetWaitPeriod(ProductType product) {
  switch (product) {
    case ProductType::Qorb9:
    case ProductType::Visk8:
      return 3s;
    case ProductType::VexaHub:
      return 4s;
    default:
      return 1s;
  }
}

}  // namespace

Operation::Operation(DeviceState& state, FirmwareUpdateState& update, DeviceEvents& events, BackgroundTasks& tasks,
                     ChannelPtr channel, LoadListener listener)
    : state_(state),
      update_(update),
      events_(events),
      tasks_(tasks),
      channel_(std::move(channel)),
      listener_(std::move(listener)) {}

void Operation::Report(std::uint32_t percent, std::string state, std::string message) {
  const std::lock_guard lock(eventMutex_);
  if (!concluded_) {
    SendLocked({.percent = percent, .state = std::move(state), .message = std::move(message)});
  }
}

void Operation::PublishStep(const LoadEvent& event) {
  if (IsDisconnected()) {
    return;
  }
  const bool resetting = event.code == ResettingCode;
  if (resetting) {
    // Before anyone hears of the reset, so that a cancel or a return that follows at once counts.
    BeginWaiting();
    const std::lock_guard lock(mutex_);
    expectsReturn_ = true;
  }
  if (const bool wasResetting = state_.SetResetting(resetting); !wasResetting) {
    if (resetting) {
      events_.connection.Publish({state_.Id(), connection::Status::Resetting});
    }
    const std::lock_guard lock(eventMutex_);
    SendLocked(event);
  }
  if (resetting) {
    // On a thread of its own, since sending the reset may itself take seconds.
    tasks_.Run([self = shared_from_this()] { self->WaitForResetCompletion(); });
  }
}

void Operation::RetractReset() {
  state_.SetResetting(false);
  const std::lock_guard lock(mutex_);
  expectsReturn_ = false;
}

bool Operation::ExpectsReturn() const {
  const std::lock_guard lock(mutex_);
  return expectsReturn_;
}

void Operation::Conclude(LoadEvent event) {
  const std::lock_guard lock(eventMutex_);
  ConcludeLocked(std::move(event));
}

void Operation::Complete(std::string message) {
  Conclude({.percent = 100, .state = final_state::Complete, .message = std::move(message)});
}

void Operation::Fail(std::string message) {
  Conclude({.percent = 100, .state = final_state::Failure, .message = std::move(message)});
}

bool Operation::BeginCriticalSection() {
  const std::lock_guard lock(mutex_);
  stage_ = Stage::Critical;
  return std::exchange(canceled_, false);
}

void Operation::BeginWaiting() {
  {
    const std::lock_guard lock(mutex_);
    stage_ = Stage::Waiting;
    restartImage_ = nullptr;
    if (!canceled_ && !stopped_) {
      return;
    }
    canceled_ = true;
  }
  StopWaiting();
}

void Operation::AwaitReturn() {
  over_.Wait();
  Abandon();
}

void Operation::KeepForRestart(utilities::SharedBytes image) {
  const std::lock_guard lock(mutex_);
  restartImage_ = std::move(image);
}

utilities::SharedBytes Operation::RestartImage() const {
  const std::lock_guard lock(mutex_);
  return restartImage_;
}

void Operation::Cancel() {
  {
    const std::lock_guard lock(mutex_);
    if (stage_ != Stage::Critical) {
      canceled_ = true;
    }
    if (stage_ != Stage::Waiting) {
      return;
    }
  }
  StopWaiting();
}

bool Operation::IsCanceled() const {
  const std::lock_guard lock(mutex_);
  return canceled_;
}

void Operation::Stop() {
  {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  Cancel();
}

void Operation::DismissOtherReset() {
  const std::lock_guard lock(mutex_);
  if (!expectsReturn_) {
    state_.SetResetting(false);
  }
}

void Operation::MarkDisconnected() {
  // Under one lock, so that a step that sees the mark cannot conclude first.
  const std::lock_guard eventLock(eventMutex_);
  {
    const std::lock_guard lock(mutex_);
    disconnected_ = true;
  }
  ConcludeLocked(
      {.percent = 100, .state = final_state::Failure, .message = "Device was disconnected during firmware load."});
}

bool Operation::IsDisconnected() const {
  const std::lock_guard lock(mutex_);
  return disconnected_;
}

void Operation::WaitForResetCompletion() {
  const ProductType product = state_.GetProductType();
  const std::uint32_t step = product == ProductType::Qorb5 ? 0 : 1;
  while (Pause(ResetWaitPeriod(product))) {
    const std::lock_guard lock(eventMutex_);
    if (!concluded_ && ExpectsReturn()) {
      SendLocked(
          {.code = ResettingCode, .percent = std::min(percent_ + step, MaxRunningPercent), .state = "resetting"});
    }
  }
  if (IsCanceled()) {
    Abandon();
  }
}

// A simulated device restarts in the request for it, which would hold the thread long after the waiting is over.
void Operation::StopWaiting() {
  over_.Raise();
  if (channel_ != nullptr) {
    channel_->Interrupt();
  }
}

void Operation::Abandon() {
  Conclude(
      {.percent = 100, .state = final_state::Abandoned, .message = "Firmware update canceled before reset completed."});
}

void Operation::ConcludeLocked(LoadEvent event) {
  if (!std::exchange(concluded_, true)) {
    over_.Raise();
    SendLocked(std::move(event));
  }
}

void Operation::SendLocked(LoadEvent event) {
  event.deviceId = state_.Id();
  percent_ = event.percent;
  update_.StoreLoadStatus(event);
  if (listener_) {
    listener_(event);
  }
  events_.load.Publish(event);
}

}  // namespace zelmar::device::firmware
