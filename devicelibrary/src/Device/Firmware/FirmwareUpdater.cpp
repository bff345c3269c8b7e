#include "Device/Firmware/FirmwareUpdater.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

#include "Device/Firmware/LoadAgent.h"
#include "Device/Firmware/Operation.h"
#include "Device/Firmware/UpdateService.h"
#include "Utilities/Exceptions.h"

namespace zelmar::device::firmware {

// One operation's hold on the device, from its claim until its thread is done with it.
class FirmwareUpdater::Turn {
 public:
  Turn(FirmwareUpdater& owner, FirmwareUpdateState::Claim claim, OperationPtr operation)
      : owner_(owner), claim_(std::move(claim)), operation_(std::move(operation)) {}

  Turn(const Turn&) = delete;
  Turn& operator=(const Turn&) = delete;

  ~Turn() {
    operation_->Close();
    const std::lock_guard lock(owner_.mutex_);
    claim_.reset();
    std::erase(owner_.active_, operation_);
    if (!owner_.update_.IsRunning()) {
      owner_.current_ = nullptr;
    }
    owner_.turnEnded_.notify_all();
  }

  // What the procedure throws becomes the operation's failure.
  template <typename Procedure>
  void Run(Procedure procedure) {
    try {
      procedure(*operation_);
    } catch (...) {
      if (operation_->ExpectsReturn()) {
        operation_->RetractReset();
      }
      operation_->Fail(utilities::CurrentExceptionText().value_or("The firmware channel failed unexpectedly."));
    }
  }

  // A device that is left in the middle of a delivery is of no use until it is back and has been told to forget it.
  void KeepDeviceUnless(bool usable) {
    if (!usable) {
      claim_->LeaveRunning();
    }
  }

 private:
  FirmwareUpdater& owner_;
  std::optional<FirmwareUpdateState::Claim> claim_;
  const OperationPtr operation_;
};

FirmwareUpdater::FirmwareUpdater(const command::CommandRegistry& registry, DeviceState& state,
                                 FirmwareUpdateState& update, const ConnectionSet& connections,
                                 const AgentSession& session, DeviceEvents& events, BackgroundTasks& tasks,
                                 file::TransferAgent& transferAgent)
    : state_(state),
      update_(update),
      connections_(connections),
      session_(session),
      events_(events),
      tasks_(tasks),
      agent_(std::make_unique<LoadAgent>(registry, state, session, tasks, transferAgent)) {}

FirmwareUpdater::~FirmwareUpdater() = default;

utilities::Job FirmwareUpdater::PrepareFirmwareLoad(LoadRequest request) {
  std::unique_ptr<Turn> turn = state_.IsResetting() ? nullptr : Claim(Precedence::Yield, request.listener);
  if (turn == nullptr) {
    if (request.listener) {
      request.listener(MakeRefusal(
          tasks_.IsStopped()
              ? command::MakeNoConnectionResponse()->message
              : "Another firmware update is in progress. Cannot proceed before the previous one completes."));
    }
    return {};
  }
  return [this, claimed = std::move(turn), request = std::move(request)]() mutable {
    const std::unique_ptr<Turn> own = std::move(claimed);
    own->Run([&](Operation& operation) { own->KeepDeviceUnless(agent_->LoadFirmware(operation, request)); });
  };
}

void FirmwareUpdater::CancelFirmwareLoad() {
  if (const OperationPtr operation = Current()) {
    operation->Cancel();
  }
}

LoadEvent FirmwareUpdater::GetFirmwareLoadStatus() const {
  return update_.LastLoadStatus().value_or(
      LoadEvent{.state = "Idle", .message = "Firmware update pending.", .deviceId = state_.Id()});
}

void FirmwareUpdater::ResetDevice() {
  if (const std::unique_ptr<Turn> turn = Claim(Precedence::Yield)) {
    turn->Run([this](Operation& operation) { agent_->ResetDevice(operation); });
    return;
  }
  // A simulated device was marked as resetting by the request, and nothing else is going to restart it.
  if (const OperationPtr running = Current(); running != nullptr && session_.IsSimulated()) {
    running->DismissOtherReset();
  }
  if (!tasks_.IsStopped()) {
    events_.load.Publish(MakeRefusal("A firmware update is in progress. Device cannot be reset until it completes."));
  }
}

void FirmwareUpdater::OnStart(bool /*cleanMedia*/) {
  agent_->RegisterChannels(connections_);
  const auto channel = agent_->FindFirmwareChannel();
  if (channel != nullptr && state_.GetProductType() == ProductType::Visk8) {
    // A camera that cannot tell of itself may be just the one that needs new firmware.
    utilities::RunGuarded([&] { channel->ReadInformationRecords(); });
  }
}

void FirmwareUpdater::OnStarted() {
  if (state_.IsResetting()) {
    returning_ = Current();
    return;
  }
  if (const OperationPtr interrupted = FindInterrupted()) {
    ResumeInterruptedFirmwareLoad(*interrupted);
  }
  if (!update_.IsRunning() && !state_.IsResetting()) {
    agent_->Motif().RestoreSelectedMotif();
    ResumePendingUpdate();
  }
}

void FirmwareUpdater::OnConnectionsChanged() { agent_->RegisterChannels(connections_); }

void FirmwareUpdater::OnDisconnected(bool updateInterrupted) {
  agent_->SetChannels({});
  if (const OperationPtr operation = Current(); operation != nullptr && updateInterrupted) {
    operation->MarkDisconnected();
  }
}

void FirmwareUpdater::OnReconnected() {
  if (const OperationPtr operation = std::exchange(returning_, nullptr)) {
    if (operation->ExpectsReturn()) {
      operation->Complete();
    } else {
      // Something else has reset the device under the load.
      operation->MarkDisconnected();
      operation->Stop();
    }
    const std::lock_guard lock(mutex_);
    if (current_ == operation) {
      current_ = nullptr;
      update_.Finish();
    }
  }
  if (!update_.IsRunning()) {
    agent_->Motif().RestoreSelectedMotif();
  }
}

void FirmwareUpdater::OnShutdown() {
  const std::lock_guard lock(mutex_);
  for (const OperationPtr& operation : active_) {
    operation->Stop();
    if (operation->Channel() != nullptr) {
      operation->Channel()->Interrupt();
    }
  }
}

void FirmwareUpdater::Join() {
  std::unique_lock lock(mutex_);
  turnEnded_.wait(lock, [this] { return active_.empty(); });
  current_ = nullptr;
  returning_ = nullptr;
  agent_->Join();
  agent_->SetChannels({});
}

std::unique_ptr<FirmwareUpdater::Turn> FirmwareUpdater::Claim(Precedence precedence, LoadListener listener) {
  auto operation =
      std::make_shared<Operation>(state_, update_, events_, tasks_, agent_->FindFirmwareChannel(), std::move(listener));
  const std::lock_guard lock(mutex_);
  auto claim = precedence == Precedence::TakeOver ? update_.TakeOver() : update_.TryClaim();
  if (!claim) {
    return nullptr;
  }
  current_ = operation;
  active_.push_back(operation);
  return std::make_unique<Turn>(*this, std::move(*claim), std::move(operation));
}

FirmwareUpdater::OperationPtr FirmwareUpdater::Current() const {
  const std::lock_guard lock(mutex_);
  return current_;
}

// A load that has merely seen a second connection arrive is not interrupted.
FirmwareUpdater::OperationPtr FirmwareUpdater::FindInterrupted() const {
  const std::lock_guard lock(mutex_);
  const bool atWork = std::ranges::count(active_, current_) > 0;
  return atWork && !current_->IsDisconnected() ? nullptr : current_;
}

void FirmwareUpdater::ResumePendingUpdate() {
  if (!IsFirmwareUpdatePending(state_, session_)) {
    return;
  }
  if (std::unique_ptr<Turn> turn = Claim(Precedence::Yield)) {
    tasks_.Run([this, turn = std::move(turn)] {
      turn->Run([this](Operation& operation) { agent_->ResumeFirmwareLoad(operation); });
    });
  } else if (!tasks_.IsStopped()) {
    events_.load.Publish(MakeRefusal("A firmware update is already in progress. Cannot resume the old one."));
  }
}

// A load that was interrupted in its copy is made again; any other is called off.
void FirmwareUpdater::ResumeInterruptedFirmwareLoad(Operation& interrupted) {
  static constexpr std::chrono::seconds RestartDelay{2};

  const LoadRequest request{.image = interrupted.RestartImage()};
  std::unique_ptr<Turn> turn = Claim(Precedence::TakeOver);
  interrupted.Stop();
  if (turn == nullptr) {
    return;
  }
  if (request.image == nullptr) {
    turn->Run([this](Operation& operation) { agent_->SendCancel(operation); });
    return;
  }
  tasks_.Run([this, request, turn = std::move(turn)] {
    if (tasks_.Pause(RestartDelay)) {
      turn->Run(
          [&](Operation& operation) { turn->KeepDeviceUnless(agent_->LoadAndCommitFirmware(operation, request)); });
    }
  });
}

LoadEvent FirmwareUpdater::MakeRefusal(std::string message) const {
  return {.percent = 100, .state = final_state::Failure, .message = std::move(message), .deviceId = state_.Id()};
}

}  // namespace zelmar::device::firmware
