#include "Device/State/FirmwareUpdateState.h"

#include <utility>

namespace zelmar::device {

FirmwareUpdateState::Claim::Claim(FirmwareUpdateState& owner, std::shared_ptr<utilities::Signal> done)
    : owner_(&owner), done_(std::move(done)) {}

FirmwareUpdateState::Claim::Claim(Claim&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)), done_(std::move(other.done_)), leaveRunning_(other.leaveRunning_) {}

FirmwareUpdateState::Claim::~Claim() {
  if (owner_ != nullptr) {
    owner_->Release(*this);
  }
}

bool FirmwareUpdateState::IsRunning() const {
  const std::lock_guard lock(mutex_);
  return running_;
}

std::optional<FirmwareUpdateState::Claim> FirmwareUpdateState::TryClaim() { return MakeClaim(false); }

std::optional<FirmwareUpdateState::Claim> FirmwareUpdateState::TakeOver() { return MakeClaim(true); }

void FirmwareUpdateState::SignalDone() {
  const std::lock_guard lock(mutex_);
  done_->Raise();
}

void FirmwareUpdateState::Finish() {
  const std::lock_guard lock(mutex_);
  running_ = false;
  done_->Raise();
}

void FirmwareUpdateState::Shutdown() {
  const std::lock_guard lock(mutex_);
  shutDown_ = true;
  done_->Raise();
}

std::optional<firmware::LoadEvent> FirmwareUpdateState::LastLoadStatus() const {
  const std::lock_guard lock(mutex_);
  return lastLoadStatus_;
}

void FirmwareUpdateState::StoreLoadStatus(firmware::LoadEvent status) {
  const std::lock_guard lock(mutex_);
  lastLoadStatus_ = std::move(status);
}

std::optional<FirmwareUpdateState::Claim> FirmwareUpdateState::MakeClaim(bool displace) {
  auto done = std::make_shared<utilities::Signal>();
  {
    const std::lock_guard lock(mutex_);
    if (shutDown_ || (running_ && !displace)) {
      return std::nullopt;
    }
    running_ = true;
    std::exchange(done_, done)->Raise();
  }
  return Claim(*this, std::move(done));
}

void FirmwareUpdateState::Release(const Claim& claim) {
  const std::lock_guard lock(mutex_);
  if (claim.done_ == done_ && !claim.leaveRunning_) {
    running_ = false;
  }
  claim.done_->Raise();
}

}  // namespace zelmar::device
