#include "Device/StatusMonitor.h"

#include <chrono>
#include <string>

namespace zelmar::device {

namespace {

using network::transport::ChannelType;

constexpr std::chrono::seconds StatusPeriod{1};
constexpr std::chrono::seconds ComponentPeriod{15};

// Bars come up one after another, so the hardware is read once they have been quiet for more than 30 whole seconds.
constexpr std::chrono::seconds RefreshDelayAfterBar{31};
constexpr std::chrono::seconds PromptRefreshDelay{1};

}  // namespace

StatusMonitor::StatusMonitor(DeviceState& state, const AgentSession& session, DeviceEvents& events,
                             HardwareInventory& inventory, const SettingsReset& settingsReset)
    : state_(state),
      session_(session),
      events_(events),
      inventory_(inventory),
      settingsReset_(settingsReset),
      refreshDue_(PromptRefreshDelay) {}

void StatusMonitor::StartStatusPoller() {
  poller_.emplace([this] { PollDeviceStatus(); }, StatusPeriod);
}

void StatusMonitor::StartComponentPoller() {
  poller_.emplace([this] { inventory_.RefreshHardwareComponents(); }, ComponentPeriod);
}

void StatusMonitor::PollDeviceStatus() {
  // A device in a file does not disconnect for a soft reset, so only its status can tell that the reset is over.
  const bool awaitsEndOfSoftReset =
      session_.RunsOver(ChannelType::File) && state_.LastStatus().Has(status_bit::SoftReset);
  if (state_.IsResetting() && !awaitsEndOfSoftReset) {
    return;
  }

  if (refreshDue_ && refreshDue_->Passed()) {
    refreshDue_.reset();
    inventory_.RefreshHardwareComponents();
  }

  const command::ResponsePtr response = session_.Request("device_status");
  if (response->Ok() && response->payload.size() == DeviceStatus::Size) {
    OnDeviceStatus(*DeviceStatus::From(response->payload));
  }
}

void StatusMonitor::OnDeviceStatus(const DeviceStatus& status) {
  // Stored first, so that a listener who asks the device gets an answer that agrees with the event.
  const DeviceStatus previous = state_.StoreStatus(status);
  const bool isFirst = previous == DeviceStatus{};
  if (isFirst) {
    state_.SetFileTransferBusy(status.Has(status_bit::Transfer));
  } else {
    for (const StatusChange& change : ListStatusChanges(previous, status)) {
      Apply(change);
    }
  }
  state_.NotifyStatusProcessed();
}

void StatusMonitor::Apply(const StatusChange& change) {
  using namespace status_bit;
  const auto& [position, isSet, eventName] = change;

  if (position == Transfer) {
    state_.SetFileTransferBusy(isSet);
  } else if (isSet && (position == SoftReset || position == HardReset)) {
    state_.SetResetting(true);
    PublishConnection(connection::Status::Resetting);
  } else if (isSet && position == FactoryReset) {
    state_.SetResetting(true);
  } else if (position == FactoryReset) {
    settingsReset_.PostConfigResetSettingsCleanUp();
  } else if (position == Subwoofer) {
    refreshDue_.emplace(PromptRefreshDelay);
  } else if (IsBarBit(position)) {
    refreshDue_.emplace(RefreshDelayAfterBar);
  }

  events_.status.Publish({std::string(eventName)});

  if (position == SoftReset && !isSet && session_.RunsOver(ChannelType::File)) {
    state_.SetResetting(false);
    PublishConnection(connection::Status::Reconnected);
  }
}

void StatusMonitor::PublishConnection(connection::Status status) { events_.connection.Publish({state_.Id(), status}); }

}  // namespace zelmar::device
