/*
 * Tracks whether a firmware update is running by handing out numbered claims, whose destruction
 * ends the running state. A claim can be displaced by a newer one, and the highest number then
 * decides. After Shutdown no more claims are made.
 */
#include "Device/State/FirmwareUpdateState.h"

#include <utility>

namespace zelmar::device {

// The source loses its owner, so only the new object releases the claim.
FirmwareUpdateState::Claim::Claim(Claim&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)), number_(other.number_), leaveRunning_(other.leaveRunning_) {}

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

void FirmwareUpdateState::Finish() {
  const std::lock_guard lock(mutex_);
  running_ = false;
}

void FirmwareUpdateState::Shutdown() {
  const std::lock_guard lock(mutex_);
  shutDown_ = true;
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
  const std::lock_guard lock(mutex_);
  // Shutdown refuses even a takeover, while a running update refuses just TryClaim.
  if (shutDown_ || (running_ && !displace)) {
    return std::nullopt;
  }
  running_ = true;
  return Claim(*this, ++latestClaim_);
}

void FirmwareUpdateState::Release(const Claim& claim) {
  const std::lock_guard lock(mutex_);
  // If claim 2 displaces claim 1, the end of claim 1 changes nothing, because 1 is not the latest.
  // A claim with leaveRunning_ set leaves the state to Finish or to a later claim.
  if (claim.number_ == latestClaim_ && !claim.leaveRunning_) {
    running_ = false;
  }
}

}  // namespace zelmar::device
