#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Device/Command/CommandDescriptor.h"
#include "Device/Command/Response.h"
#include "Device/Firmware/LoadRequest.h"
#include "Device/HardwareComponent.h"
#include "Device/ProductType.h"
#include "Device/State/AgentFactory.h"
#include "Device/State/AgentSession.h"
#include "Device/State/BackgroundTasks.h"
#include "Device/State/ConnectionSet.h"
#include "Device/State/DeviceEvents.h"
#include "Device/State/DeviceState.h"
#include "Device/State/Feature.h"
#include "Device/State/FirmwareUpdateState.h"
#include "Platform/LinkSettings.h"
#include "Utilities/Job.h"

struct ma_device;

namespace zelmar {

namespace device {
class HardwareInventory;
class MicrophoneLevelMonitor;
class PropertyAccess;
class PushEventReader;
class SettingsReset;
class StatusMonitor;
}  // namespace device

namespace device::audio {
class AudioOperations;
}  // namespace device::audio

namespace device::file {
class FileAccess;
}

namespace device::firmware {
class FirmwareUpdater;
}

// One product: an audio bar, a hub with its bars and pods, or a camera. It stays the same object across resets,
// firmware updates and losses of its connection, and is safe to keep after its manager has gone: it then has no
// connection.
//
// Any thread may call it, apart from the operations at the end, which are the manager's. An operation with a callback
// calls it exactly once; unless it says otherwise it blocks, and calls it on the calling thread.
class Device {
 public:
  using ResponseCallback = device::command::ResponseCallback;

  // `id` is what identification found. It stands until the hardware gives a better one.
  explicit Device(std::wstring id, std::uint16_t pushEventPort = platform::DefaultLinkPort);
  ~Device();

  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  device::DeviceEvents& Events() { return events_; }

  // Description. None of these talks to the device.

  std::wstring GetDeviceId() const { return state_.Id(); }
  device::ProductType GetProductType() const { return state_.GetProductType(); }
  std::string GetDeviceType() const;
  std::string GetFirmwareVersion() const { return state_.GetFirmwareVersion(); }
  std::string GetFirmwareBuildTypeName() const;
  std::vector<device::HardwareComponent> GetHardwareComponents() const;
  std::vector<device::command::CommandDescriptor> GetCommands() const { return session_.GetCatalogue()->commands; }
  bool HasCommand(const std::string& name) const { return session_.GetCatalogue()->HasCommand(name); }

  // JSON text with "friendlyName", "pid" and "vid", or a plain sentence for any other device than a generic camera on
  // USB or in a file. Throws a std::exception for a file that does not hold them properly.
  std::string GetGenericCameraInfo() const;

  // State.

  bool IsConnected() const { return !connections_.IsEmpty(); }
  bool IsResetting() const { return state_.IsResetting(); }
  bool IsStatusResetInProgress() const { return state_.IsStatusResetInProgress(); }
  bool IsAwaitingReconnect() const { return awaitingReconnect_; }
  bool IsExpectedBack() const { return IsAwaitingReconnect() || IsResetting() || IsStatusResetInProgress(); }
  bool IsUpdatingFirmware() const { return update_.IsRunning(); }
  bool IsUsbConnected() const;
  bool IsSubwooferConnected() const;

  // From 1 (low speed) to 5 (SuperSpeed+), or 0 when none is known.
  std::int32_t GetUsbSpeed() const;

  // Properties.

  void GetProperty(const std::string& name, const std::vector<int>& values, const ResponseCallback& callback);
  void GetPropertyNoArgs(const std::string& name, const ResponseCallback& callback);
  void GetPropertyByValueName(const std::string& name, const std::string& valueText, const ResponseCallback& callback);

  // A set of "usb_speed_mode" or "new_serial_number" goes on working after it has answered, for up to 12 s.
  void SetProperty(const std::string& name, const std::vector<int>& values, const ResponseCallback& callback);
  void SetPropertyValue(const std::string& name, int value, const ResponseCallback& callback);
  void SetPropertyByValueName(const std::string& name, const std::string& valueText, const ResponseCallback& callback);
  void SetPropertyString(const std::string& name, const std::string& text, const ResponseCallback& callback);

  // Both answer "Success" with a JSON array that tells how each write went.
  void ResetAudioSettings(const ResponseCallback& callback);
  void PostConfigResetSettingsCleanUp(const ResponseCallback& callback);

  // Publishes the status event "VamMicRMS" five times a second. False when the level cannot be read.
  bool StartVamMicRmsMonitor();
  void StopVamMicRmsMonitor();

  // Files, by the category and name that the catalogue gives them. What is read is the response's text.

  void ReadFile(const std::string& category, const std::string& name, const ResponseCallback& callback);
  void WriteFile(const std::string& category, const std::string& name, const std::string& data,
                 const ResponseCallback& callback);
  void DeleteFile(const std::string& category, const std::string& name, const ResponseCallback& callback);

  // Firmware: see FirmwareUpdater. LoadFirmware prepares the load and runs it.

  [[nodiscard]] utilities::Job PrepareFirmwareLoad(device::firmware::LoadRequest request);
  void LoadFirmware(device::firmware::LoadRequest request);
  void CancelFirmwareLoad();
  device::firmware::LoadEvent GetFirmwareLoadStatus() const;

  // Audio. The tone and the calibration return at once, and only one of them runs at a time. Each ends with one final
  // playback event and then answers, on the audio queue unless it was refused. The callback may be empty.

  void PlayTestTone(const ResponseCallback& callback);
  void StartTestTone() { PlayTestTone(nullptr); }
  void StopTestTone();
  void FastCalibrate(const ResponseCallback& callback);
  bool IsAudioEventUnderway() const;

  // Whether the host both plays and records through this device by default.
  bool IsDefaultAudioDevice() const;

  // A data callback that fills a playback device's buffer with the device's own audio: see FrameStreaming.h.
  void StreamAudioFrames(ma_device* playback, void* output, const void* input, std::uint32_t frameCount);

  // The manager's operations: one at a time, except that BeginShutdown may come at any moment.

  // Whether a connection identified by `id` belongs to this device.
  bool AnswersTo(const std::wstring& id) const;
  std::vector<std::wstring> GetConnectionIds() const;

  // To be followed by Start, and by OnReconnected if the device was expected back.
  void AddConnection(device::ConnectionFacadePtr connection);

  // Finds out what the device is, and sets everything to work. Throws when no connection offers a usable channel.
  void Start(bool cleanMedia);
  void OnReconnected();

  // True when that was the last connection and the device is not expected back. A QORB7 that loses it for no known
  // reason stays silent and awaits reconnection, until it is started again or told to stop waiting.
  bool RemoveConnection(const std::wstring& connectionId);
  void StopAwaitingReconnect();

  // Wakes every wait and cancels what may be cancelled, without waiting itself.
  void BeginShutdown();

  // Also waits for all of the device's threads, and lets go of its connections. Both may be repeated.
  void Shutdown();

 private:
  void ReadContextProperties();
  void StartWatching();
  void StopWatching();
  bool OnLastConnectionLost();
  bool IsShuttingDown() const { return tasks_.IsStopped(); }
  void PublishConnection(device::connection::Status status);

  template <typename... Args>
  void TellFeatures(void (device::Feature::*hook)(Args...), Args... args) {
    for (device::Feature* feature : features_) {
      (feature->*hook)(args...);
    }
  }

  device::DeviceEvents events_;
  device::DeviceState state_;
  device::FirmwareUpdateState update_;
  device::ConnectionSet connections_;
  device::AgentFactory agents_;
  device::AgentSession session_{agents_};
  device::BackgroundTasks tasks_;

  std::atomic<bool> awaitingReconnect_ = false;
  std::wstring udpName_;  // Of the latest UDP connection, which knows a bar or a pod by that and not by its serial.
  std::once_flag shutdownBegun_;
  std::once_flag shutDown_;

  // Each feature is a member declared here, and an entry of the list that follows.
  const std::unique_ptr<device::file::FileAccess> files_;
  const std::unique_ptr<device::firmware::FirmwareUpdater> firmware_;
  const std::unique_ptr<device::audio::AudioOperations> audio_;
  const std::vector<device::Feature*> features_;

  const std::unique_ptr<device::HardwareInventory> inventory_;
  const std::unique_ptr<device::SettingsReset> settingsReset_;
  const std::unique_ptr<device::PropertyAccess> properties_;
  const std::unique_ptr<device::StatusMonitor> statusMonitor_;
  const std::unique_ptr<device::PushEventReader> pushEventReader_;
  const std::unique_ptr<device::MicrophoneLevelMonitor> levelMonitor_;
};

}  // namespace zelmar
