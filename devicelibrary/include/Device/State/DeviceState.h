#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "Device/Firmware/Firmware.h"
#include "Device/ProductType.h"
#include "Device/State/DeviceStatus.h"
#include "Platform/Clock.h"

namespace zelmar::device {

// What is known of a device, and the flags through which its collaborators keep out of each other's way. Any thread
// may use it; no operation waits for the device unless it says so.
class DeviceState {
 public:
  explicit DeviceState(std::wstring id);

  std::wstring Id() const;
  void SetId(std::wstring id);

  // Never null. Before the first start the product type is Unknown.
  std::shared_ptr<const firmware::Firmware> GetFirmware() const;
  void SetFirmware(firmware::Firmware record);
  ProductType GetProductType() const { return GetFirmware()->productType; }

  // "major.minor.build".
  std::string GetFirmwareVersion() const;

  // When the latest start began.
  platform::TimePoint StartTime() const { return startTime_; }
  void MarkStart() { startTime_ = platform::Now(); }

  // From the moment a reset is asked for or reported until the device is back. Setting returns the previous value.
  bool IsResetting() const { return resetting_; }
  bool SetResetting(bool resetting) { return resetting_.exchange(resetting); }

  // The next reconnection ends a change of the USB speed. Setting returns the previous value.
  bool SetUsbSpeedResetPending(bool pending) { return usbSpeedResetPending_.exchange(pending); }

  // The last status polled: all zero until there is one, and kept across disconnections. Storing returns the previous.
  DeviceStatus LastStatus() const;
  DeviceStatus StoreStatus(const DeviceStatus& status);

  // To be called once a stored status has had its effects.
  void NotifyStatusProcessed();

  // Whether the last status of a QORB7S or QORB9 reports a reset of any kind.
  bool IsStatusResetInProgress() const;

  // Claims the transfer-busy flag; whoever gets true clears it again. A QORB7S or QORB9 reports its own transfers in
  // its status, so for those this first waits up to 10 s for a fresh one.
  [[nodiscard]] bool TryBeginFileTransfer();
  void SetFileTransferBusy(bool busy) { transferBusy_ = busy; }

  // Ends every wait for a status, present and future.
  void Shutdown();

 private:
  void WaitForNextStatus();

  std::atomic<platform::TimePoint> startTime_{};
  std::atomic<bool> resetting_ = false;
  std::atomic<bool> usbSpeedResetPending_ = false;
  std::atomic<bool> transferBusy_ = false;

  mutable std::mutex mutex_;  // Guards the members below.
  std::condition_variable statusProcessed_;
  std::wstring id_;
  std::shared_ptr<const firmware::Firmware> firmware_;
  DeviceStatus status_;
  std::uint64_t statusCount_ = 0;
  bool shutDown_ = false;
};

}  // namespace zelmar::device
