/*
 * Runs test tones and calibrations one at a time on a task queue, and reports each end through
 * events and an optional callback. Begin checks under the mutex whether an operation may start;
 * Run carries it out on the worker and moves the activity from Running through Ending to Idle.
 * Other threads that ask during Ending wait until the events are out. OnShutdown bars new
 * operations and retires the agent, and Join then waits for the current one to finish before it
 * stops the queue.
 */
#include "Device/Audio/AudioOperations.h"

#include <string>
#include <utility>

#include "Device/Audio/Agent.h"
#include "Device/Audio/FastCalibration.h"
#include "Device/Audio/MediaDevnodeCleanup.h"
#include "Device/Audio/Outcome.h"
#include "Device/Command/Refusal.h"
#include "Device/Command/Support.h"
#include "Network/Physical/UsbConnection.h"
#include "Protocol/Connection/File.h"
#include "Utilities/Exceptions.h"

namespace zelmar::device::audio {
namespace {

using namespace command::support;
using command::MakeResponse;
using command::ResponseCallback;
using network::physical::ConnectionType;

// OnStart creates an agent only for these products. For others `agent_` stays null, and Begin
// answers that the command is unsupported.
constexpr command::ProductSet AudioProducts = Qorb5 | Qorb7 | Qorb9 | AnyVexa;

const char* AdviceAfter(CleanupResult result) {
  switch (result) {
    case CleanupResult::Removed:
      return "media devnode removed - please try playing again.";
    case CleanupResult::NotFound:
      return "media devnode not found.";
    case CleanupResult::RebootRequired:
      return "reboot required.";
    case CleanupResult::AccessDenied:
      return "access denied - admin mode required.";
    default:
      return "remove failed.";
  }
}

Outcome MediaDeviceFailure(std::string message) {
  return Outcome::Failure(MakeResponse("ErrorMediaDevice", std::move(message), "Command: play"));
}

Outcome PlayTone(Agent& agent, ProductType product) {
  try {
    return {.event = agent.PlayTestClip()};
  } catch (const command::UnsupportedCommandException& error) {
    // The lookup found no endpoint, so stale media entries are removed now. The clip is not tried
    // again: the response carries the advice, and the caller must ask anew.
    const char* advice = AdviceAfter(QORBMediaDevnodeCleanup(product));
    return MediaDeviceFailure(std::string(error.what()) + " - (QORB media devnode removal message: " + advice + ")");
  } catch (int /*NoAudioContext*/) {
    return MediaDeviceFailure(Agent::DeviceInitializationFailed);
  }
}

// Nothing for a device that is not on USB.
std::optional<EndpointKey> EndpointKeyOf(const ConnectionSet& connections) {
  const auto usb = connections.FindPhysical<network::physical::UsbConnection>(ConnectionType::Usb);
  return usb != nullptr ? std::optional(EndpointKey{usb->GetContainerId()}) : std::nullopt;
}

void Answer(const ResponseCallback& callback, const Outcome& outcome) {
  if (callback) {
    callback(outcome.response);
  }
}

}  // namespace

AudioOperations::AudioOperations(const DeviceState& state, const ConnectionSet& connections,
                                 const AgentSession& session, DeviceEvents& events, const BackgroundTasks& tasks)
    : state_(state),
      connections_(connections),
      session_(session),
      events_(events),
      tasks_(tasks),
      boostRestore_(std::make_unique<BoostRestoreWait>()) {}

// Destroying `boostRestore_` needs the complete BoostRestoreWait type, which is available here.
AudioOperations::~AudioOperations() = default;

void AudioOperations::PlayTestTone(ResponseCallback callback) {
  Begin(
      "This device does not support audio playback.",
      [this](Agent& agent) { return PlayTone(agent, state_.GetProductType()); }, std::move(callback));
}

void AudioOperations::StopTestTone() {
  if (const auto agent = GetAgent()) {
    agent->Cancel();
  }
}

void AudioOperations::FastCalibrate(ResponseCallback callback) {
  // The agent goes unused, but Begin still requires one, so calibration is limited to the same
  // products as playback.
  Begin(
      "This device does not support audio calibration.",
      [this](Agent&) { return FastCalibration(state_, session_, events_, tasks_, *boostRestore_).Run(); },
      std::move(callback));
}

bool AudioOperations::IsAudioEventUnderway() const {
  // Another thread never sees Ending here, only Running or Idle. On the worker, a listener that
  // asks during Ending gets true.
  const auto lock = LockOnceSettled();
  return activity_ != Activity::Idle;
}

bool AudioOperations::IsDefaultAudioDevice() const {
  // The kind of connection decides first: a file answers for itself and SPI always counts as
  // default. Only then is the agent asked, and without one the answer is false.
  if (const auto file =
          std::dynamic_pointer_cast<protocol::connection::File>(connections_.Find(ConnectionType::File))) {
    return file->IsDefaultDevice();
  }
  if (connections_.Find(ConnectionType::Spi) != nullptr) {
    return true;
  }
  const auto agent = GetAgent();
  return agent != nullptr && agent->IsDefaultDevice();
}

void AudioOperations::OnStart(bool cleanMedia) {
  if (AudioProducts.Contains(state_.GetProductType()) && !connections_.IsEmpty()) {
    CreateAudioAgent(cleanMedia);
  }
}

void AudioOperations::OnShutdown() {
  {
    const std::lock_guard lock(mutex_);
    shutDown_ = true;
    // Retiring wakes a clip that is playing, so Join need not wait for its full length.
    if (agent_ != nullptr) {
      agent_->Retire();
    }
  }
  restoringBoost_ = boostRestore_->Close();
}

void AudioOperations::AwaitBoostRestore() { boostRestore_->AwaitSettled(); }

void AudioOperations::Join() {
  {
    std::unique_lock lock(mutex_);
    // Idle is set before the callback runs, so the job may still be inside the callback when the
    // queue is stopped.
    activityChanged_.wait(lock, [this] { return activity_ == Activity::Idle; });
  }
  queue_.Stop();
}

void AudioOperations::CreateAudioAgent(bool cleanMedia) {
  const std::optional<EndpointKey> key = EndpointKeyOf(connections_);
  const auto agent = std::make_shared<Agent>(key);
  {
    const std::lock_guard lock(mutex_);
    // The old agent may still be playing. Retiring ends that clip, and the job's own shared
    // pointer keeps the agent alive until it returns.
    if (const auto previous = std::exchange(agent_, agent)) {
      previous->Retire();
    }
  }
  // Done outside the lock, because the cleanup queries the sound system and may remove entries.
  // Only a USB device has a key.
  if (key && cleanMedia) {
    agent->CleanMediaDescriptorsIfNecessary(state_.GetProductType());
  }
}

std::shared_ptr<Agent> AudioOperations::GetAgent() const {
  const std::lock_guard lock(mutex_);
  return agent_;
}

void AudioOperations::Begin(const char* unsupportedMessage, Operation operation, ResponseCallback callback) {
  command::ResponsePtr refusal;
  {
    const auto lock = LockOnceSettled();
    if (agent_ == nullptr) {
      refusal = MakeResponse("ErrorUnsupportedCommand", unsupportedMessage);
    } else if (shutDown_) {
      refusal = command::MakeNoConnectionResponse();
    } else if (activity_ != Activity::Idle) {
      refusal = MakeResponse("ErrorAudioPlaybackInProgress", AlreadyUnderway);
    } else {
      // The callback is moved only on this path, so a refusal below can still use it. The worker
      // may start at once, but its first SetActivity needs the mutex held here, so it cannot
      // overtake the change to Running.
      queue_.Post([this, agent = agent_, operation = std::move(operation), callback = std::move(callback)] {
        Run(*agent, operation, callback);
      });
      activity_ = Activity::Running;
      return;
    }
  }
  const Outcome outcome = Outcome::Failure(refusal);
  // The lock is released by now, so a listener or the callback may call back into this object.
  Publish(outcome);
  Answer(callback, outcome);
}

void AudioOperations::Run(Agent& agent, const Operation& operation, const ResponseCallback& callback) {
  Outcome outcome;
  try {
    outcome = operation(agent);
  } catch (...) {
    outcome = Outcome::Failure(command::MakeExceptionResponse());
  }
  // The order matters: Ending holds other threads back while the events go out, and Idle comes
  // before the answer so that the callback can begin the next operation. A listener that tries
  // this on the worker during Ending is refused as already underway.
  SetActivity(Activity::Ending);
  Publish(outcome);
  SetActivity(Activity::Idle);
  Answer(callback, outcome);
}

void AudioOperations::Publish(const Outcome& outcome) {
  // Run must get past this call to reach Idle. An exception escaping here would leave the activity
  // at Ending, and other threads would wait in LockOnceSettled without end.
  utilities::RunGuarded([&] {
    events_.playback.Publish(outcome.event);
    if (outcome.status) {
      events_.status.Publish(*outcome.status);
    }
  });
}

void AudioOperations::SetActivity(Activity activity) {
  const std::lock_guard lock(mutex_);
  activity_ = activity;
  activityChanged_.notify_all();
}

// Waits while an operation publishes its end. Whoever has heard that end can then begin the next operation, and whoever
// finds the device idle will not take the last operation's event for their own.
std::unique_lock<std::mutex> AudioOperations::LockOnceSettled() const {
  std::unique_lock lock(mutex_);
  // The worker itself must not wait, since it is the thread that moves the activity on from
  // Ending.
  if (!queue_.IsWorkerThread()) {
    activityChanged_.wait(lock, [this] { return activity_ != Activity::Ending; });
  }
  return lock;
}

}  // namespace zelmar::device::audio
