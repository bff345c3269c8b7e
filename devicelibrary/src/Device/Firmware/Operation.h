#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "Device/Firmware/LoadRequest.h"
#include "Device/State/BackgroundTasks.h"
#include "Device/State/DeviceEvents.h"
#include "Device/State/DeviceState.h"
#include "Device/State/FirmwareUpdateState.h"
#include "Protocol/Channel/Facade.h"
#include "Utilities/Signal.h"

namespace zelmar::device::firmware {

// The code of an event that tells of the device's reset.
inline constexpr std::uint32_t ResettingCode = 1;

// Between the event that announces a reset and the request for it.
inline constexpr std::chrono::seconds PauseBeforeReset{1};

// 100 is for final events only.
inline constexpr std::uint32_t MaxRunningPercent = 99;

// One load, resume or reset, as its own thread and the rest of the device share it: the events that go out, and the
// cancel, the disconnection or the return of the device that come in. It gives at most one final event.
class Operation : public std::enable_shared_from_this<Operation> {
 public:
  using ChannelPtr = std::shared_ptr<protocol::channel::Facade>;

  Operation(DeviceState& state, FirmwareUpdateState& update, DeviceEvents& events, BackgroundTasks& tasks,
            ChannelPtr channel, LoadListener listener);

  // The firmware channel at the time it began, or null.
  const ChannelPtr& Channel() const { return channel_; }

  // Events.

  void Report(std::uint32_t percent, std::string state, std::string message = {});

  // A step's event, which also tells whether the device is being reset. From the first that says so the operation is
  // waiting, and its progress counts on by itself.
  void PublishStep(const LoadEvent& event);

  // The reset that was announced is not going to happen.
  void RetractReset();
  bool ExpectsReturn() const;

  // Each gives the final event, unless there has been one.
  void Conclude(LoadEvent event);
  void Complete(std::string message = {});
  void Fail(std::string message);

  // Stages. At first a cancel is noted, for the operation's thread to find.

  // Drops the cancel that was noted, if any, and returns whether there was one. Later ones are ignored.
  bool BeginCriticalSection();

  // The device carries on by itself from here, so a cancel ends the waits below at once.
  void BeginWaiting();

  // False when the pause was cut short by a cancel or by the final event.
  bool Pause(platform::Duration pause) const { return !over_.PauseUnlessRaised(pause); }

  // Blocks until there has been a final event, which after a cancel is "abandoned".
  void AwaitReturn();

  // The image to load again if the device vanishes before the waiting begins. Null when there is none.
  void KeepForRestart(utilities::SharedBytes image);
  utilities::SharedBytes RestartImage() const;

  // From other threads.

  void Cancel();
  bool IsCanceled() const;

  // A cancel that is never dropped: it takes effect as soon as the critical section is over.
  void Stop();

  // Takes back the resetting mark of a reset that was refused, unless this operation has announced one itself.
  void DismissOtherReset();

  // The device has gone when it should not have. Fails the operation, and silences its steps.
  void MarkDisconnected();
  bool IsDisconnected() const;

  // Its thread has left it.
  void Close() { over_.Raise(); }

 private:
  enum class Stage { Delivering, Critical, Waiting };

  void WaitForResetCompletion();
  void StopWaiting();
  void Abandon();
  void ConcludeLocked(LoadEvent event);
  void SendLocked(LoadEvent event);

  DeviceState& state_;
  FirmwareUpdateState& update_;
  DeviceEvents& events_;
  BackgroundTasks& tasks_;
  const ChannelPtr channel_;
  const LoadListener listener_;
  utilities::Signal over_;

  // Guards the next two. It is held while listeners run, which keeps a late progress event from passing the final one.
  std::mutex eventMutex_;
  std::uint32_t percent_ = 0;
  bool concluded_ = false;

  mutable std::mutex mutex_;  // Guards the members below.
  Stage stage_ = Stage::Delivering;
  bool canceled_ = false;
  bool stopped_ = false;
  bool disconnected_ = false;
  bool expectsReturn_ = false;
  utilities::SharedBytes restartImage_;
};

}  // namespace zelmar::device::firmware
