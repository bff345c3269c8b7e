#include "Device/Firmware/UpdateService.h"

#include <chrono>
#include <utility>

#include "Device/Command/Refusal.h"
#include "Device/Firmware/ZfwupStatusText.h"
#include "Platform/Clock.h"
#include "Utilities/Logging/TraceAgent.h"

namespace zelmar::device::firmware {
namespace {

using namespace std::chrono_literals;
using command::ResponsePtr;
using configuration::ZfwupAction;
using configuration::ZfwupStatus;
using network::transport::ChannelType;
using utilities::logging::Trace;
using utilities::logging::TraceKind;
using utilities::logging::TraceLevel;

constexpr std::uint8_t IdleStep = 0;
constexpr std::uint8_t DoneStep = 11;
constexpr std::uint8_t FirstErrorStatus = 16;

constexpr std::uint32_t ProgressShare = 20;

constexpr auto QueryPeriod = 400ms;
constexpr auto PauseAfterFailedQuery = 1000ms;
constexpr unsigned MaxFailedQueries = 10;

constexpr char FailureState[] = "Failure";
constexpr char AbandonedState[] = "Abandoned";

ResponsePtr QueryZfwupStatus(const AgentSession& session) { return session.Request("zfwup_stat", {0}); }

std::string ErrorText(const command::Response& response) {
  return std::to_string(response.code) + response.status + response.message + response.detail;
}

}  // namespace

bool IsFirmwareUpdatePending(const DeviceState& state, const AgentSession& session) {
  if (state.GetProductType() != ProductType::VexaHub || state.IsResetting() ||
      !session.RunsOver(ChannelType::UdpSocket)) {
    return false;
  }
  const ResponsePtr response = QueryZfwupStatus(session);
  const auto status = response->GetRecord<ZfwupStatus>();
  return response->Ok() && status.state != IdleStep && status.gstat < FirstErrorStatus;
}

void SendUpdateBegin(const AgentSession& session) { session.Request("zfwup", {ZfwupAction::UpdateBegin}); }

UpdateService::UpdateService(Operation& operation, ProductType product, const AgentSession& session,
                             std::uint32_t basePercent)
    : operation_(operation), product_(product), session_(session), basePercent_(basePercent) {}

LoadResult UpdateService::RunZfwupUpdate(std::uint16_t crc, bool resetAfterLoad) {
  if (operation_.Channel()->GetTransportType() != ChannelType::UdpSocket) {
    return PublishFailure(FailureState, "Unsupported - Not available on this channel.");
  }
  event_.state = "Enabling";
  PublishCurrentEvent();
  // The last chance: once it has begun, the hub cannot be stopped.
  if (operation_.IsCanceled()) {
    return {.message = CanceledMessage};
  }
  if (!EnableZfwup(crc)) {
    return PublishFailure(event_.state, "ZFWUP process failed: " + event_.message);
  }
  return resetAfterLoad ? PowerReset() : LoadResult{.ok = true};
}

LoadResult UpdateService::Resume() {
  event_ = {.percent = basePercent_, .state = "Resuming", .message = "Resuming firmware update."};
  operation_.Report(event_.percent, event_.state, event_.message);

  LoadResult result = MonitorZfwupStatus();
  if (result.ok) {
    return PowerReset();
  }
  return event_.state == AbandonedState ? result
                                        : PublishFailure(FailureState, "Firmware update failed: " + result.message);
}

// The hub drops the link as it resets, so any outcome of a request that was sent counts as success.
LoadResult UpdateService::PowerReset() {
  event_.code = ResettingCode;
  event_.state = "Resetting";
  PublishCurrentEvent();
  platform::Sleep(PauseBeforeReset);
  if (product_ == ProductType::VexaHub && !command::IsRefusal(*session_.Request("power_reset", {0}))) {
    return {.ok = true};
  }
  operation_.RetractReset();
  event_.code = 0;
  return PublishFailure(FailureState, ResetFailedMessage);
}

LoadEvent UpdateService::CurrentEvent() const {
  LoadEvent event = event_;
  event.percent = basePercent_ + ProgressShare * event_.percent / 100;
  return event;
}

bool UpdateService::EnableZfwup(std::uint16_t crc) {
  return session_.Request("zfwup", {ZfwupAction::StartParse, crc})->Ok() && MonitorZfwupStatus().ok;
}

LoadResult UpdateService::MonitorZfwupStatus() {
  operation_.BeginWaiting();
  std::string error;
  for (unsigned failures = 0; failures < MaxFailedQueries;) {
    const ResponsePtr response = QueryZfwupStatus(session_);
    if (response->Ok()) {
      failures = 0;
      error.clear();
      const auto status = response->GetRecord<ZfwupStatus>();
      PublishStatus(status);
      if (status.state == DoneStep) {
        // After a disconnection the reset is left to the resume that follows it.
        return {.ok = !operation_.IsDisconnected()};
      }
      if (status.gstat >= FirstErrorStatus) {
        return {.message = StatusText(status.gstat).value_or("Unknown error code: " + std::to_string(status.gstat))};
      }
    } else {
      error = ErrorText(*response);
      event_.state = "Enabling.Waiting: " + std::to_string(failures++);
      PublishCurrentEvent();
      Trace(TraceLevel::Info, TraceKind::Base, "ZfwupStat failure response: %s", error.c_str());
    }
    if (!operation_.Pause(response->Ok() ? QueryPeriod : PauseAfterFailedQuery)) {
      return PublishFailure(AbandonedState, "Firmware update status monitoring was abandoned. " + error);
    }
  }
  return {.message = error};
}

void UpdateService::PublishStatus(const ZfwupStatus& status) {
  Trace(TraceLevel::Info, TraceKind::Base,
        "ZfwupStat response: State: %s Gstat: %02x FwProg: %u, StProg: %u, Comp: %u, CurrFile: %u, TotalFiles: %u",
        StepName(status.state).c_str(), status.gstat, status.fwProg, status.stProg, status.comp, status.currFile,
        status.totalFiles);
  event_.state = "Enabling." + DescribeStep(status);
  event_.percent = ToPercent(status.fwProg);
  event_.message = StatusText(status.gstat).value_or(event_.message);
  PublishCurrentEvent();
}

LoadResult UpdateService::PublishFailure(std::string state, std::string message) {
  event_.state = std::move(state);
  event_.message = std::move(message);
  PublishCurrentEvent();
  return {.message = event_.message};
}

}  // namespace zelmar::device::firmware
