#pragma once

#include <string>
#include <vector>

#include "Device/Command/Response.h"
#include "Device/HardwareInventory.h"
#include "Device/SettingsReset.h"
#include "Device/State/AgentSession.h"
#include "Device/State/BackgroundTasks.h"
#include "Device/State/ConnectionSet.h"
#include "Device/State/DeviceEvents.h"
#include "Device/State/DeviceState.h"
#include "Device/State/Feature.h"
#include "Device/State/FirmwareUpdateState.h"

namespace zelmar::device {

// Stands between callers and the configuration agent: refuses what the device's state forbids, and looks after the few
// properties that are more than one command. Any thread may use it.
class PropertyAccess {
 public:
  using Values = std::vector<int>;

  PropertyAccess(DeviceState& state, const FirmwareUpdateState& update, const ConnectionSet& connections,
                 const AgentSession& session, DeviceEvents& events, BackgroundTasks& tasks,
                 HardwareInventory& inventory, const SettingsReset& settingsReset, Resetter& resetter);

  command::ResponsePtr Get(const std::string& name, const Values& values) const;
  command::ResponsePtr GetByValueName(const std::string& name, const std::string& valueText) const;

  // The one part of an audio stream that can be read here, and not through Get.
  command::ResponsePtr GetAudioFrames(int count) const;

  // These answer through a callback because some writes have more to do once the caller has its response.
  void Set(const std::string& name, const Values& values, const command::ResponseCallback& callback);
  void SetByValueName(const std::string& name, const std::string& valueText, const command::ResponseCallback& callback);
  void SetString(const std::string& name, const std::string& text, const command::ResponseCallback& callback);

 private:
  // Null unless the state of the device forbids a request.
  command::ResponsePtr CheckAvailable() const;

  command::ResponsePtr ExecuteSetProperty(const std::string& name, const Values& values);
  void FollowUpWrite(const std::string& name);

  command::ResponsePtr RequestReset(const Values& values);
  command::ResponsePtr SendOrSimulateReset(const Values& values);
  command::ResponsePtr ResetConfiguration(const Values& values) const;
  command::ResponsePtr WriteRoomRecord(const Values& values, std::size_t first, std::size_t count) const;
  command::ResponsePtr WriteHubMute(const Values& values) const;
  int GetMicrophoneMuteState() const;
  bool HasComponentToIdentify(const std::string& name) const;
  command::ResponsePtr Request(const std::string& name, const Values& values) const;
  void ResetForUsbSpeed();
  void ResetInBackground();
  void PublishResetting();

  DeviceState& state_;
  const FirmwareUpdateState& update_;
  const ConnectionSet& connections_;
  const AgentSession& session_;
  DeviceEvents& events_;
  BackgroundTasks& tasks_;
  HardwareInventory& inventory_;
  const SettingsReset& settingsReset_;
  Resetter& resetter_;
};

}  // namespace zelmar::device
