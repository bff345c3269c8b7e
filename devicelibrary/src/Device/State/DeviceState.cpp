/*
 * Holds the id, the firmware record, the last status and the transfer flag of one device, for use
 * by several threads. Whoever receives a status stores it, acts on it, and then calls
 * NotifyStatusProcessed, which wakes a file transfer that waits for fresh news.
 */
#include "Device/State/DeviceState.h"

#include <chrono>
#include <utility>

namespace zelmar::device {

namespace {

constexpr std::chrono::seconds FreshStatusTimeout{10};

}  // namespace

// Starts with a default record, so that GetFirmware has no null to return.
DeviceState::DeviceState(std::wstring id) : id_(std::move(id)), firmware_(std::make_shared<firmware::Firmware>()) {}

std::wstring DeviceState::Id() const {
  const std::lock_guard lock(mutex_);
  return id_;
}

void DeviceState::SetId(std::wstring id) {
  const std::lock_guard lock(mutex_);
  id_ = std::move(id);
}

std::shared_ptr<const firmware::Firmware> DeviceState::GetFirmware() const {
  const std::lock_guard lock(mutex_);
  return firmware_;
}

void DeviceState::SetFirmware(firmware::Firmware record) {
  const std::lock_guard lock(mutex_);
  // Replaced as a whole, so a record that a caller already holds does not change.
  firmware_ = std::make_shared<firmware::Firmware>(std::move(record));
}

std::string DeviceState::GetFirmwareVersion() const { return ToString(GetFirmware()->version); }

DeviceStatus DeviceState::LastStatus() const {
  const std::lock_guard lock(mutex_);
  return status_;
}

DeviceStatus DeviceState::StoreStatus(const DeviceStatus& status) {
  const std::lock_guard lock(mutex_);
  // Swaps in one step, so that each stored status is later returned once as the previous one.
  return std::exchange(status_, status);
}

void DeviceState::NotifyStatusProcessed() {
  const std::lock_guard lock(mutex_);
  ++statusCount_;
  statusProcessed_.notify_all();
}

bool DeviceState::IsStatusResetInProgress() const {
  using namespace status_bit;
  const DeviceStatus status = LastStatus();
  return GetProductType() == ProductType::Qorb9 &&
         (status.Has(SoftReset) || status.Has(HardReset) || status.Has(ConfigurationReset) || status.Has(FactoryReset));
}

bool DeviceState::TryBeginFileTransfer() {
  if (GetProductType() == ProductType::Qorb9) {
    // Lets a fresh status update the busy flag first. After ten seconds without one, the flag is
    // used as it stands.
    WaitForNextStatus();
  }
  // The exchange returns the old value, so of two callers at once only one gets true.
  return !transferBusy_.exchange(true);
}

void DeviceState::Shutdown() {
  const std::lock_guard lock(mutex_);
  shutDown_ = true;
  statusProcessed_.notify_all();
}

void DeviceState::WaitForNextStatus() {
  std::unique_lock lock(mutex_);
  // Taken under the lock that NotifyStatusProcessed needs, so no status slips by: with 7 seen, the
  // wait ends at 8.
  const std::uint64_t seen = statusCount_;
  platform::WaitFor(statusProcessed_, lock, FreshStatusTimeout, [&] { return shutDown_ || statusCount_ != seen; });
}

}  // namespace zelmar::device
