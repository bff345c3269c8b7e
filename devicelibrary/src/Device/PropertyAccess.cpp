#include "Device/PropertyAccess.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "Device/Audio/StreamCommands.h"
#include "Device/Command/Refusal.h"
#include "Device/Configuration/GeometryRecords.h"
#include "Device/MixerArrayMute.h"
#include "Device/PropertyText.h"
#include "Utilities/Console.h"
#include "Utilities/Substrings.h"

namespace zelmar::device {

namespace {

using command::MakeNoConnectionResponse;
using command::MakeResponse;
using command::ResponseCallback;
using command::ResponsePtr;
using utilities::Contains;

constexpr char ResetProperty[] = "devadmin_reset";
constexpr char MuteProperty[] = "microphone_mute";

// A value that no property takes, so that the property itself words the refusal.
constexpr int RefusedValue = -1;
constexpr int UnknownMuteState = -1;

// The device keeps the room's limits and the second bar's position and orientation in one record.
constexpr char RoomRecordProperty[] = "room_dimensions_internal";
constexpr std::size_t RoomLimitValues = 6;
constexpr std::size_t SecondBarValues = 4;

ResponsePtr MakeBadArgumentResponse() { return MakeResponse("ErrorUnknownArgument"); }

// Audio travels on streams of its own, never as a property's value.
bool IsAudioStream(const std::string& name) {
  return Contains(name, "audio_stream") || name == audio::commands::AudioReadStream ||
         name == audio::commands::AudioWriteStream;
}

ResponsePtr MakeNoChangeResponse(int muteState) {
  constexpr char NoChange[] = "No state change needed. Returning current state.";
  ResponsePtr response = MakeResponse("ErrorUnknownArgument", NoChange, NoChange);
  response->SetInteger(muteState);
  return response;
}

// A toggle whose reply was lost, and which the state shows to have taken effect.
ResponsePtr MakeToggledResponse(int muteState) {
  ResponsePtr response = MakeResponse("Success", "success");
  response->SetInteger(muteState);
  return response;
}

bool CanSimulateRestart(ProductType product) { return product != ProductType::GenericUvc && !IsVexa(product); }

// The record as the values that would write it back.
std::vector<int> ValuesOf(const configuration::SecondBarInfoValue& room) {
  const auto& [left, right, front, back, down, up] = room.limits;
  const auto& [x, y, z] = room.bar1;
  return {left, right, front, back, down, up, x, y, z, room.bar1ToBar0Orientation};
}

}  // namespace

PropertyAccess::PropertyAccess(DeviceState& state, const FirmwareUpdateState& update, const ConnectionSet& connections,
                               const AgentSession& session, DeviceEvents& events, BackgroundTasks& tasks,
                               HardwareInventory& inventory, const SettingsReset& settingsReset, Resetter& resetter)
    : state_(state),
      update_(update),
      connections_(connections),
      session_(session),
      events_(events),
      tasks_(tasks),
      inventory_(inventory),
      settingsReset_(settingsReset),
      resetter_(resetter) {}

ResponsePtr PropertyAccess::CheckAvailable() const {
  if (update_.IsRunning()) {
    return MakeResponse("ErrorFirmwareUpdateInProgress",
                        "A firmware update is in progress. Configuration properties cannot be set until it completes.");
  }
  return connections_.IsEmpty() ? MakeNoConnectionResponse() : nullptr;
}

ResponsePtr PropertyAccess::GetAudioFrames(int count) const {
  const ResponsePtr refusal = CheckAvailable();
  return refusal != nullptr ? refusal : session_.Request("audio_stream_frames", {count});
}

ResponsePtr PropertyAccess::Get(const std::string& name, const Values& values) const {
  if (ResponsePtr refusal = CheckAvailable()) {
    return refusal;
  }
  if (IsAudioStream(name)) {
    return MakeResponse("ErrorUnsupportedCommand", "An audio stream cannot be read as a property.", "Command: " + name);
  }
  if (name == "room_dimensions" || name == "second_bar_info") {
    return session_.Request(RoomRecordProperty, values);
  }
  return Request(name, values);
}

ResponsePtr PropertyAccess::GetByValueName(const std::string& name, const std::string& valueText) const {
  const auto catalogue = session_.GetCatalogue();
  const command::CommandDescriptor* property = catalogue->Find(name);
  const auto value = property != nullptr && property->readable ? FindNamedValue(*property, valueText) : std::nullopt;
  return Get(name, {value.value_or(RefusedValue)});
}

void PropertyAccess::Set(const std::string& name, const Values& values, const ResponseCallback& callback) {
  const ResponsePtr response = ExecuteSetProperty(name, values);
  const bool written = response->Ok();
  callback(response);
  if (written) {
    FollowUpWrite(name);
  }
}

void PropertyAccess::SetByValueName(const std::string& name, const std::string& valueText,
                                    const ResponseCallback& callback) {
  const auto catalogue = session_.GetCatalogue();
  const command::CommandDescriptor* property = catalogue->Find(name);
  if (property == nullptr) {
    callback(MakeBadArgumentResponse());
  } else if (!property->writable) {
    Set(name, {RefusedValue}, callback);
  } else if (const std::optional<int> value = FindNamedValue(*property, valueText)) {
    Set(name, {*value}, callback);
  } else if (valueText.empty() || !Contains(name, "new_") || !Contains(name, "address")) {
    SetString(name, valueText, callback);
  } else if (const std::optional<Values> address = ParseAddress(valueText)) {
    Set(name, *address, callback);
  } else {
    callback(MakeBadArgumentResponse());
  }
}

void PropertyAccess::SetString(const std::string& name, const std::string& text, const ResponseCallback& callback) {
  if (text.empty()) {
    callback(MakeBadArgumentResponse());
  } else {
    Set(name, TextToValues(text), callback);
  }
}

ResponsePtr PropertyAccess::ExecuteSetProperty(const std::string& name, const Values& values) {
  if (name == ResetProperty) {
    return RequestReset(values);
  }
  if (ResponsePtr refusal = CheckAvailable()) {
    return refusal;
  }
  if (name == "reset_configuration") {
    return ResetConfiguration(values);
  }
  if (name == "room_dimensions") {
    return WriteRoomRecord(values, 0, RoomLimitValues);
  }
  if (name == "second_bar_info") {
    return WriteRoomRecord(values, RoomLimitValues, SecondBarValues);
  }
  if (Contains(name, "identify_") && !Contains(name, "led") && !HasComponentToIdentify(name)) {
    return MakeResponse("ErrorOutOfRange", "The current device does not have the desired component connected.");
  }
  if (name == MuteProperty && state_.GetProductType() == ProductType::VexaHub) {
    return WriteHubMute(values);
  }
  return Request(name, values);
}

void PropertyAccess::FollowUpWrite(const std::string& name) {
  if (name == "usb_speed_mode") {
    ResetForUsbSpeed();
  } else if (name == "new_serial_number") {
    inventory_.DiscoverHardware();
  }
}

// Marked as resetting first, since the connection may go before the reply comes.
ResponsePtr PropertyAccess::RequestReset(const Values& values) {
  const bool wasResetting = state_.SetResetting(true);
  PublishResetting();
  ResponsePtr response = SendOrSimulateReset(values);
  if (!wasResetting && command::IsRefusal(*response)) {
    state_.SetResetting(false);
  }
  return response;
}

ResponsePtr PropertyAccess::SendOrSimulateReset(const Values& values) {
  if (connections_.IsEmpty()) {
    return MakeNoConnectionResponse();
  }
  if (!session_.IsSimulated() || !CanSimulateRestart(state_.GetProductType())) {
    return session_.Request(ResetProperty, values);
  }
  utilities::PrintLine("devadmin_reset resettting");
  PublishResetting();
  ResetInBackground();
  return MakeResponse("Success");
}

ResponsePtr PropertyAccess::ResetConfiguration(const Values& values) const {
  ResponsePtr response = session_.Request("reset_configuration", values);
  if (response->Ok()) {
    settingsReset_.PostConfigResetSettingsCleanUp();
  }
  return response;
}

// Writes `count` of the caller's values, from `first` on, into the same places of the record, and keeps the rest.
ResponsePtr PropertyAccess::WriteRoomRecord(const Values& values, std::size_t first, std::size_t count) const {
  if (session_.IsSimulated()) {
    return session_.Request(RoomRecordProperty, values);
  }
  if (values.size() < first + count) {
    return MakeBadArgumentResponse();
  }
  ResponsePtr current = session_.Request(RoomRecordProperty);
  if (!current->Ok()) {
    return current;
  }
  Values record = ValuesOf(current->GetRecord<configuration::SecondBarInfoValue>());
  std::copy_n(&values[first], count, &record[first]);
  return session_.Request(RoomRecordProperty, record);
}

// A write toggles the hub's mute whatever its value, so it is sent only if the state is known to differ. A toggle whose
// reply is lost may have taken effect, so the state is read again before another. The reads and the toggles are one job
// of the agent: two writes that both read the old state would both toggle.
ResponsePtr PropertyAccess::WriteHubMute(const Values& values) const {
  constexpr std::chrono::milliseconds PauseBeforeRead{100};
  constexpr int MaxToggles = 6;

  tasks_.Pause(PauseBeforeRead);
  return session_.RequestTogether([&] {
    ResponsePtr toggle;
    for (int attempt = 0; attempt < MaxToggles; ++attempt) {
      const int state = GetMicrophoneMuteState();
      if (!values.empty() && state != UnknownMuteState && values.front() != state) {
        toggle = session_.Request(MuteProperty, values);
        if (toggle->Ok()) {
          return toggle;
        }
      } else if (toggle == nullptr) {
        return MakeNoChangeResponse(state);
      } else {
        return state == UnknownMuteState ? toggle : MakeToggledResponse(state);
      }
    }
    return toggle;
  });
}

int PropertyAccess::GetMicrophoneMuteState() const {
  const ResponsePtr response = session_.Request(MuteProperty);
  if (!response->Ok()) {
    return UnknownMuteState;
  }
  if (response->valueType == command::ResponseValueType::Integer) {
    return response->integer;
  }
  return response->payload.empty() ? UnknownMuteState : response->payload.front();
}

// The name ends in the component's index among the VEXA bars, or else among all the other components.
bool PropertyAccess::HasComponentToIdentify(const std::string& name) const {
  const bool wantsBar = Contains(name, "bar");
  const auto count = std::ranges::count_if(inventory_.GetHardwareComponents(), [&](const HardwareComponent& component) {
    return (component.model == HardwareModel::VexaBar) == wantsBar;
  });
  const int index = name.back() - '0';
  return index >= 0 && index < count;
}

ResponsePtr PropertyAccess::Request(const std::string& name, const Values& values) const {
  const bool goesThroughMixer =
      name == "microphone_array_mute" && state_.GetProductType() == ProductType::VexaHub && !session_.IsSimulated();
  return goesThroughMixer ? MixerCfgArrayMute(session_, values) : session_.Request(name, values);
}

// The new speed takes effect at a reset, once the device has had time to store it.
void PropertyAccess::ResetForUsbSpeed() {
  const std::chrono::seconds storingTime{state_.GetProductType() == ProductType::Qorb5 ? 5 : 12};
  state_.SetUsbSpeedResetPending(true);
  events_.status.Publish({"usb-speed-reset-started"});
  if (tasks_.Pause(storingTime)) {
    ResetInBackground();
  }
}

void PropertyAccess::ResetInBackground() {
  tasks_.Run([this] { resetter_.ResetDevice(); });
}

void PropertyAccess::PublishResetting() { events_.connection.Publish({state_.Id(), connection::Status::Resetting}); }

}  // namespace zelmar::device
