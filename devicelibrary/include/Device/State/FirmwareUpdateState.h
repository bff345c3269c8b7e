#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

#include "Device/State/DeviceEvents.h"

namespace zelmar::device {

// Whether a firmware load, a resume or a reset owns the device, and the last load status. While one is running the
// device refuses property and file requests. Any thread may use it.
class FirmwareUpdateState {
 public:
  // One owner's hold on the device. Destroying it finishes the update, unless another has claimed the device since.
  class Claim {
   public:
    Claim(Claim&& other) noexcept;
    Claim& operator=(Claim&&) = delete;
    ~Claim();

    // The update stays marked as running when the claim is destroyed, to be finished or taken over when the device
    // is back.
    void LeaveRunning() { leaveRunning_ = true; }

   private:
    friend class FirmwareUpdateState;
    Claim(FirmwareUpdateState& owner, std::uint64_t number) : owner_(&owner), number_(number) {}

    FirmwareUpdateState* owner_;
    std::uint64_t number_;
    bool leaveRunning_ = false;
  };

  bool IsRunning() const;

  // Nothing, and no change, when an update is running or the device has been shut down.
  std::optional<Claim> TryClaim();

  // As TryClaim, but displaces a running update: to continue one that was left running.
  std::optional<Claim> TakeOver();

  // Marks the current update as over, whoever claimed it.
  void Finish();

  // Refuses later claims.
  void Shutdown();

  // Nothing until a status has been stored.
  std::optional<firmware::LoadEvent> LastLoadStatus() const;
  void StoreLoadStatus(firmware::LoadEvent status);

 private:
  std::optional<Claim> MakeClaim(bool displace);
  void Release(const Claim& claim);

  mutable std::mutex mutex_;  // Guards the members below.
  bool running_ = false;
  bool shutDown_ = false;
  std::uint64_t latestClaim_ = 0;
  std::optional<firmware::LoadEvent> lastLoadStatus_;
};

}  // namespace zelmar::device
