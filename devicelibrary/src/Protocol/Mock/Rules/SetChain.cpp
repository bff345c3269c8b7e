#include "Protocol/Mock/Rules/SetChain.h"

#include <optional>
#include <string_view>
#include <utility>

#include "Protocol/Mock/MockProduct.h"
#include "Protocol/Mock/Rules/DefaultFetching.h"
#include "Protocol/Mock/Rules/MixerRules.h"
#include "Protocol/Mock/Rules/StoreRules.h"
#include "Protocol/Mock/Rules/VoiceLiftRules.h"
#include "Protocol/Mock/Rules/ZoningRules.h"
#include "Protocol/Mock/StateKeys.h"
#include "Utilities/Substrings.h"

namespace zelmar::protocol::channel {
namespace {

using device::ProductType;
using device::command::CommandDescriptor;
using utilities::Contains;
using utilities::IsOneOf;

constexpr std::int32_t VolumeSteps = 100;

// Properties that write the value of another.
constexpr std::pair<std::string_view, std::string_view> KeyAliases[] = {
    {"serialNumberU", "serialNumber"}, {"newSerialNumber", "serialNumber"},           {"newBoxAddress", "boxAddress"},
    {"newMacAddress", "macAddress"},   {"newBoardSerialNumber", "boardSerialNumber"},
};

std::string StoredKeyOf(const PropertyRequest& request) {
  if (request.key == "cameraSerialNumber" && device::IsCamera(ProductNamed(request.type))) {
    return "serialNumber";
  }
  if (request.IsSet() && IsBarOrPodInfoKey(request.name)) {
    return BarPodInfoKey(request.name);
  }
  for (const auto& [alias, key] : KeyAliases) {
    if (request.key == alias) {
      return std::string(key);
    }
  }
  return request.key;
}

class SetChain {
 public:
  SetChain(Mock& mock, MockAutoClose& document, const Packet& packet)
      : mock_(mock), document_(document), request_(mock, packet, packet.name) {
    request_.key = StoredKeyOf(request_);
  }

  Outcome Run() {
    if (IsOneOf(request_.key, {"powerReset", "usbReset", "poeReset"})) {
      return Outcome::Confirmed;
    }
    if (IsOneOf(request_.key, {"resetConfiguration", "restoreDefaults"})) {
      mock_.ResetToDefaults();
      return Saved(Outcome::Confirmed);
    }
    if (Contains(request_.key, "microphoneEq")) {
      return request_.IsSet() ? StoreEqSegment(request_) : Outcome::Accepted;
    }

    if (request_.key == "serialNumber") {
      FetchSerialNumber();
    }
    if (FetchPrerequisites(request_)) {
      document_.SetSave(true);
    }
    if (IsVexaType(request_.type) && Contains(request_.name, "mixer_cfg")) {
      return ApplyMixerRequest(request_);
    }
    return ApplyToState();
  }

 private:
  Outcome Saved(Outcome outcome) {
    document_.SetSave(true);
    return outcome;
  }

  void FetchSerialNumber() {
    if (request_.Has({"serialNumber"})) {
      return;
    }
    mock_.ResetToDefault({"serialNumber"});
    if (mock_.GetString({"buildType"}) == "manufacturing") {
      mock_.ResetToDefaults();
    }
    document_.SetSave(true);
  }

  Outcome ApplyToState() {
    const KeyPath path = request_.StatePath();
    if (!request_.Has(path)) {
      if (IsOneOf(request_.key, {"rpiLedState", "vlCfgSave", "vlBubbleSave", "aecBar", "afcBar"})) {
        return Outcome::Confirmed;
      }
      if (const std::optional<Outcome> outcome = ApplyVoiceLiftRequest(request_)) {
        return *outcome;
      }
      mock_.ResetToDefault(path);
      document_.SetSave(true);
      if (!request_.Has(path)) {
        return ApplyWithoutValue();
      }
    }
    if (!request_.IsSet()) {
      return Outcome::Accepted;
    }
    return ConfirmedIf(StoreValue(request_) || IsWriteOnly(FindCommand()));
  }

  // For a property that has no value under "state", not even by default. The document is already due to be saved.
  Outcome ApplyWithoutValue() {
    if (IsZoningRequest(request_)) {
      return ApplyZoningRequest(request_);
    }
    if (Contains(request_.name, "location") && mock_.Exists({"dynamicProperties"}) != ValueKind::Object) {
      mock_.ResetToDefault({"dynamicProperties"});
      return Outcome::Accepted;
    }
    if (mock_.HasDynamicProperty(request_.key)) {
      return ApplyToGenerated();
    }
    if (request_.key == "serialNumber" ||
        (request_.key == "boxAddress" && ProductNamed(request_.type) == ProductType::Qorb7)) {
      return RestoreIdentity();
    }
    if (IsOneOf(request_.key, {"speakerVolumeUp", "speakerVolumeDown"})) {
      return StepVolume(request_.key == "speakerVolumeUp");
    }
    if (const std::optional<CommandDescriptor> command = FindCommand()) {
      return ApplyToSupported(*command);
    }
    if (request_.key == "usbSpeed") {
      return DeriveUsbSetting("usbSpeedMode", +1);
    }
    if (request_.key == "usbSpeedMode") {
      return DeriveUsbSetting("usbSpeed", -1);
    }
    return Outcome::Refused;
  }

  Outcome ApplyToGenerated() {
    if (!request_.IsSet()) {
      return Outcome::Accepted;
    }
    return ConfirmedIf(IsSelfTest(request_.key) ? StoreValue(request_) : IsWriteOnly(FindCommand()));
  }

  Outcome RestoreIdentity() {
    if (!mock_.GetString(request_.StatePath()).empty()) {
      return Outcome::Refused;
    }
    mock_.ResetToDefaults();
    return Outcome::Accepted;
  }

  Outcome StepVolume(bool up) {
    const KeyPath path{"state", "speakerVolume"};
    const std::int32_t volume = mock_.GetInt(path);
    const std::int32_t lowest = request_.IsForHub() ? -VolumeSteps : 0;  // The hub's volume is in dB, up to 0.
    if (up ? volume < lowest + VolumeSteps : volume > lowest) {
      mock_.SetInt(path, up ? volume + 1 : volume - 1);
    }
    mock_.SetInt({"state", "speakerMute"}, 0);
    return Outcome::Confirmed;
  }

  Outcome ApplyToSupported(const CommandDescriptor& command) {
    if (FetchGenerators(mock_, request_.key)) {
      return ApplyToGenerated();
    }
    if (IsZoneKey(request_.key)) {
      mock_.ResetToDefault({"state", "zoning", request_.key});
      return Outcome::Accepted;
    }
    if (request_.key == "fastCalibration") {
      mock_.ResetToDefault({"state", "calibratedSecondBarInfo"});
    }
    return ConfirmedIf(IsWriteOnly(command));
  }

  // The speed is one more than the mode, so either can be made from the other.
  Outcome DeriveUsbSetting(const std::string& otherKey, int difference) {
    const KeyPath other{"state", otherKey};
    if (request_.Has(other)) {
      mock_.SetInt(request_.StatePath(), static_cast<std::int32_t>(std::int64_t{mock_.GetInt(other)} + difference));
    } else {
      mock_.ResetToDefault({"state", "usbSpeed"});
      mock_.ResetToDefault({"state", "usbSpeedMode"});
    }
    return Outcome::Accepted;
  }

  std::optional<CommandDescriptor> FindCommand() const {
    for (CommandDescriptor& command : mock_.GetSupportedCommands()) {
      if (WireNameToStateKey(command.name) == request_.key) {
        return std::move(command);
      }
    }
    return std::nullopt;
  }

  static bool IsWriteOnly(const std::optional<CommandDescriptor>& command) {
    return command && command->writable && !command->readable;
  }

  Mock& mock_;
  MockAutoClose& document_;
  PropertyRequest request_;
};

}  // namespace

Outcome RunSetChain(Mock& mock, MockAutoClose& document, const Packet& packet) {
  return SetChain(mock, document, packet).Run();
}

}  // namespace zelmar::protocol::channel
