#include "Device/Audio/FastCalibration.h"

#include <chrono>
#include <cstdint>
#include <utility>

#include "Platform/Clock.h"
#include "Utilities/ScopeExit.h"

namespace zelmar::device::audio {
namespace {

using command::ResponsePtr;
using configuration::StatusEvent;

constexpr char CalibrationProperty[] = "fast_calibration";
constexpr char BoostProperty[] = "dynamic_boost_enabled";
constexpr char UnableToStart[] = "Unable to start fast calibration.";

constexpr std::chrono::seconds CyclePeriod{1};
constexpr std::chrono::seconds BoostReplyWait{1};
constexpr unsigned MaxHubCycles = 120;
constexpr unsigned MaxBarCycles = 45;
constexpr unsigned RampCycles = 17;

enum class HubState : std::uint8_t { Idle = 0, Pending = 1, Active = 2, Complete = 3, Error = 4 };

// A bar may calibrate whatever it answers, or even if it does not. Only these tell that it was never asked.
bool WasNeverSent(const command::Response& reply) {
  return reply.status == "ErrorUnsupportedCommand" || reply.status == "ErrorUCPChannelNotFound" ||
         reply.status == "ErrorTransport" || reply.status == "ErrorNoActiveConnection";
}

Outcome Finished(std::optional<StatusEvent> status = std::nullopt) {
  return {.event = {.percent = 100, .phase = phase::Complete, .message = "Fast calibrate operation finished."},
          .status = std::move(status)};
}

// Keeps the status of a reply that has failed.
Outcome Failed(const char* message, ResponsePtr reply = command::MakeResponse("ErrorRead")) {
  if (reply->Ok()) {
    reply->SetStatus("ErrorRead");
  }
  reply->message = message;
  return Outcome::Failure(std::move(reply));
}

Outcome Abandoned() { return Outcome::Failure(command::MakeNoConnectionResponse()); }

}  // namespace

bool BoostRestoreWait::Owe() {
  const std::lock_guard lock(mutex_);
  owed_ = !closed_;
  return owed_;
}

void BoostRestoreWait::Settle() {
  const std::lock_guard lock(mutex_);
  owed_ = false;
  settled_.notify_all();
}

bool BoostRestoreWait::Close() {
  const std::lock_guard lock(mutex_);
  closed_ = true;
  return owed_;
}

void BoostRestoreWait::AwaitSettled() {
  std::unique_lock lock(mutex_);
  platform::WaitFor(settled_, lock, BoostReplyWait, [this] { return !owed_; });
}

Outcome FastCalibration::Run() {
  switch (state_.GetProductType()) {
    case ProductType::VexaHub:
      return FollowHub();
    case ProductType::Qorb9:
      return FollowBar();
    default:
      return RunRamp();
  }
}

Outcome FastCalibration::FollowHub() {
  if (const ResponsePtr start = session_.Request(CalibrationProperty, {1, 0}); !start->Ok()) {
    return Failed(UnableToStart, start);
  }
  events_.status.Publish({"FastTrainInProgress"});
  events_.playback.Publish({.phase = phase::FastCalibrate, .message = "Fast calibrate operation started."});

  bool seenRunning = false;
  for (unsigned cycle = 1; cycle <= MaxHubCycles; ++cycle) {
    if (!AwaitNextCycle()) {
      return Abandoned();
    }
    const ResponsePtr reply = session_.Request(CalibrationProperty);
    if (!reply->Ok() || reply->payload.size() != 1) {
      return Failed("Unable to read fast calibration status.", reply);
    }
    const HubState state{reply->payload.front()};
    if (state == HubState::Error) {
      return Failed("Fast calibration failed.", reply);
    }
    if (state == HubState::Complete || (state == HubState::Idle && seenRunning)) {
      return Finished(StatusEvent{"FastTrainFinished"});
    }
    if (state == HubState::Pending || state == HubState::Active) {
      seenRunning = true;
      PublishProgress(cycle, MaxHubCycles);
    }
  }
  return Failed("Fast calibration did not complete before timing out.");
}

// The bar tells of its calibration in its status. Its dynamic boost, if that was on, is switched on again afterwards,
// or with a single request if the device is shut down first.
Outcome FastCalibration::FollowBar() {
  const ResponsePtr boost = session_.Request(BoostProperty);
  const bool boostWasOn = boost->Ok() && boost->integer == 1;
  if (boostWasOn && !boostRestore_.Owe()) {
    return Abandoned();
  }
  const utilities::ScopeExit settle([&] {
    if (boostWasOn) {
      boostRestore_.Settle();
    }
  });

  if (const ResponsePtr start = session_.Request(CalibrationProperty, {1}); WasNeverSent(*start)) {
    return Failed(UnableToStart, start);
  }
  const bool finished = FollowBarStatus();
  if (boostWasOn && finished) {
    session_.Request(BoostProperty, {1});
  } else if (boostWasOn) {
    // The shutdown leaves time for one request, and none for resends.
    session_.RequestOnce(BoostProperty, {1});
  }
  return finished ? Finished() : Abandoned();
}

bool FastCalibration::FollowBarStatus() {
  // The status is polled once a second, and has to catch up before its bits mean anything.
  if (!AwaitNextCycle()) {
    return false;
  }
  for (unsigned cycle = 1; cycle <= MaxBarCycles; ++cycle) {
    if (!AwaitNextCycle()) {
      return false;
    }
    PublishProgress(cycle, MaxBarCycles);
    if (!IsBarCalibrating()) {
      break;
    }
  }
  return true;
}

// These products cannot be asked how far they are, so the progress is that of a typical calibration.
Outcome FastCalibration::RunRamp() {
  if (const ResponsePtr start = session_.Request(CalibrationProperty, {1}); WasNeverSent(*start)) {
    return Failed(UnableToStart, start);
  }
  events_.status.Publish({"FastTrainInProgress"});
  for (unsigned cycle = 0; cycle <= RampCycles; ++cycle) {
    if (!AwaitNextCycle()) {
      return Abandoned();
    }
    PublishProgress(cycle, RampCycles);
  }
  return Finished(StatusEvent{"LocationCalibrationFinished"});
}

bool FastCalibration::IsBarCalibrating() const {
  const DeviceStatus status = state_.LastStatus();
  return status.Has(status_bit::FastTrain) || status.Has(status_bit::LocationCalibration);
}

bool FastCalibration::AwaitNextCycle() const { return tasks_.Pause(CyclePeriod); }

void FastCalibration::PublishProgress(unsigned cycle, unsigned cycles) {
  events_.playback.Publish({.percent = 100 * cycle / cycles,
                            .phase = phase::FastCalibrate,
                            .message = "Fast calibrate operation underway."});
}

}  // namespace zelmar::device::audio
