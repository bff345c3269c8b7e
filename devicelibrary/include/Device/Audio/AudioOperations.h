#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "Device/Command/Response.h"
#include "Device/State/AgentSession.h"
#include "Device/State/BackgroundTasks.h"
#include "Device/State/ConnectionSet.h"
#include "Device/State/DeviceEvents.h"
#include "Device/State/DeviceState.h"
#include "Device/State/Feature.h"
#include "Utilities/TaskQueue.h"

namespace zelmar::device::audio {

class Agent;
class BoostRestoreWait;
struct Outcome;

// A device's test tone and calibration, one at a time. Any thread may call it.
//
// Both return at once, and end with exactly one final playback event followed by one call of the callback, which may be
// empty. A refusal comes on the calling thread, and any other end on the audio queue.
class AudioOperations final : public Feature {
 public:
  AudioOperations(const DeviceState& state, const ConnectionSet& connections, const AgentSession& session,
                  DeviceEvents& events, const BackgroundTasks& tasks);
  ~AudioOperations() override;

  // Once the endpoint has been found the response is "Success", and the event tells how the playback went.
  void PlayTestTone(command::ResponseCallback callback);
  void StopTestTone();

  void FastCalibrate(command::ResponseCallback callback);

  // False for any other thread that has heard of an operation's end.
  bool IsAudioEventUnderway() const;

  bool IsDefaultAudioDevice() const;

  void OnStart(bool cleanMedia) override;
  void OnShutdown() override;
  void Join() override;

  // From OnShutdown on: whether a calibration was about to switch a bar's dynamic boost back on, with a request that
  // needs the configuration agent. Waiting for it takes a second at most.
  bool IsRestoringBoost() const { return restoringBoost_; }
  void AwaitBoostRestore();

 private:
  enum class Activity { Idle, Running, Ending };
  using Operation = std::function<Outcome(Agent&)>;

  void CreateAudioAgent(bool cleanMedia);
  std::shared_ptr<Agent> GetAgent() const;

  void Begin(const char* unsupportedMessage, Operation operation, command::ResponseCallback callback);
  void Run(Agent& agent, const Operation& operation, const command::ResponseCallback& callback);
  void Publish(const Outcome& outcome);
  void SetActivity(Activity activity);
  std::unique_lock<std::mutex> LockOnceSettled() const;

  const DeviceState& state_;
  const ConnectionSet& connections_;
  const AgentSession& session_;
  DeviceEvents& events_;
  const BackgroundTasks& tasks_;

  mutable std::mutex mutex_;  // Guards the next four.
  mutable std::condition_variable activityChanged_;
  std::shared_ptr<Agent> agent_;  // Null for a camera. An operation keeps the agent that it began with.
  Activity activity_ = Activity::Idle;
  bool shutDown_ = false;

  const std::unique_ptr<BoostRestoreWait> boostRestore_;
  std::atomic<bool> restoringBoost_ = false;
  utilities::TaskQueue queue_;  // Last, so that the worker ends first.
};

}  // namespace zelmar::device::audio
