/*
 * Ties the parts of one device together: most calls go straight to the part that does the work.
 * What is decided here is the life cycle. After AddConnection, Start reads the versions,
 * configures the session from them and starts the features and the watchers; a loss comes in
 * through RemoveConnection, and a return through AddConnection and Start again, followed by
 * OnReconnected if the device was expected. The parts share the state, the connections, the
 * session and the events, and shutdown takes two steps: the first wakes what waits, the second
 * joins it.
 */
#include "Device/Device.h"

#include <chrono>
#include <utility>

#include "Device/Audio/AudioOperations.h"
#include "Device/Audio/FrameStreaming.h"
#include "Device/BuiltInCommands.h"
#include "Device/Description.h"
#include "Device/File/FileAccess.h"
#include "Device/Firmware/FirmwareUpdater.h"
#include "Device/HardwareInventory.h"
#include "Device/MicrophoneLevelMonitor.h"
#include "Device/PropertyAccess.h"
#include "Device/PushEventReader.h"
#include "Device/SettingsReset.h"
#include "Device/StatusMonitor.h"
#include "Device/VersionDiscovery.h"
#include "Network/Physical/UsbConnection.h"
#include "Protocol/Mock/Mock.h"
#include "Utilities/Text.h"

namespace zelmar {

namespace {

using device::Feature;
using device::ProductType;
using device::connection::Status;
using network::physical::ConnectionType;
using network::transport::ChannelType;

// A QORB7 or a hub is connected some time before it is ready.
constexpr std::chrono::seconds SettlingTime{5};

}  // namespace

// Members are initialized in the order of their declaration, not of this list. The parts keep to
// that order: firmware_ asks files_ for its agent, features_ takes three raw pointers, and
// properties_ dereferences inventory_, settingsReset_ and firmware_, so each of these has to be
// declared before its user.
Device::Device(std::wstring id, std::uint16_t pushEventPort)
    : state_(std::move(id)),
      agents_(device::BuiltInCommands()),
      files_(std::make_unique<device::file::FileAccess>(device::BuiltInCommands(), state_, update_, connections_,
                                                        session_)),
      firmware_(std::make_unique<device::firmware::FirmwareUpdater>(
          device::BuiltInCommands(), state_, update_, connections_, session_, events_, tasks_, files_->Agent())),
      audio_(std::make_unique<device::audio::AudioOperations>(state_, connections_, session_, events_, tasks_)),
      features_{files_.get(), firmware_.get(), audio_.get()},
      inventory_(std::make_unique<device::HardwareInventory>(state_, update_, connections_, session_, events_)),
      settingsReset_(std::make_unique<device::SettingsReset>(state_, session_, tasks_)),
      properties_(std::make_unique<device::PropertyAccess>(state_, update_, connections_, session_, events_, tasks_,
                                                           *inventory_, *settingsReset_, *firmware_)),
      statusMonitor_(std::make_unique<device::StatusMonitor>(state_, session_, events_, *inventory_, *settingsReset_)),
      pushEventReader_(std::make_unique<device::PushEventReader>(connections_, session_, events_, pushEventPort)),
      levelMonitor_(std::make_unique<device::MicrophoneLevelMonitor>(session_, events_, tasks_)) {}

// An earlier call of Shutdown does no harm, since both of its steps run under once flags.
Device::~Device() { Shutdown(); }

std::string Device::GetDeviceType() const { return device::DeviceTypeName(GetProductType(), GetHardwareComponents()); }

std::string Device::GetFirmwareBuildTypeName() const { return std::string(NameOf(state_.GetFirmware()->buildType)); }

std::vector<device::HardwareComponent> Device::GetHardwareComponents() const {
  return inventory_->GetHardwareComponents();
}

std::string Device::GetGenericCameraInfo() const {
  return GetProductType() == ProductType::GenericUvc ? device::DescribeGenericCamera(connections_)
                                                     : "generic uvc cameras only";
}

// A USB connection settles the question. Without one, a real device gives false, even if it is
// reached over a socket; a simulated one answers from the bit in its last status (QORB9 and hub)
// or from what its socket connection reports, and gives false if it has none.
bool Device::IsUsbConnected() const {
  if (connections_.Find(ConnectionType::Usb) != nullptr) {
    return true;
  }
  if (!session_.IsSimulated()) {
    return false;
  }
  const ProductType product = GetProductType();
  if (product == ProductType::Qorb9 || product == ProductType::VexaHub) {
    return state_.LastStatus().Has(device::status_bit::UsbConnected);
  }
  const auto server = connections_.Find(ConnectionType::Socket);
  return server != nullptr && server->IsUsbConnected();
}

bool Device::IsSubwooferConnected() const { return inventory_->IsSubwooferConnected(); }

// The speed comes from the USB connection, or else from a mock command channel. With neither, the
// cast yields null and the result is 0.
std::int32_t Device::GetUsbSpeed() const {
  if (const auto usb = connections_.FindPhysical<network::physical::UsbConnection>(ConnectionType::Usb)) {
    return static_cast<std::int32_t>(usb->GetSpeed());
  }
  const auto mock = std::dynamic_pointer_cast<protocol::channel::Mock>(session_.CommandChannel());
  return mock != nullptr ? mock->GetUsbSpeed() : 0;
}

// The callback runs before this returns. SetProperty instead hands its callback on to the property
// access, which decides when to call it.
void Device::GetProperty(const std::string& name, const std::vector<int>& values, const ResponseCallback& callback) {
  callback(properties_->Get(name, values));
}

void Device::GetPropertyNoArgs(const std::string& name, const ResponseCallback& callback) {
  GetProperty(name, {}, callback);
}

void Device::GetPropertyByValueName(const std::string& name, const std::string& valueText,
                                    const ResponseCallback& callback) {
  callback(properties_->GetByValueName(name, valueText));
}

void Device::SetProperty(const std::string& name, const std::vector<int>& values, const ResponseCallback& callback) {
  properties_->Set(name, values, callback);
}

void Device::SetPropertyValue(const std::string& name, int value, const ResponseCallback& callback) {
  SetProperty(name, {value}, callback);
}

void Device::SetPropertyByValueName(const std::string& name, const std::string& valueText,
                                    const ResponseCallback& callback) {
  properties_->SetByValueName(name, valueText, callback);
}

void Device::SetPropertyString(const std::string& name, const std::string& text, const ResponseCallback& callback) {
  properties_->SetString(name, text, callback);
}

void Device::ResetAudioSettings(const ResponseCallback& callback) { callback(settingsReset_->ResetAudioSettings()); }

void Device::PostConfigResetSettingsCleanUp(const ResponseCallback& callback) {
  callback(settingsReset_->PostConfigResetSettingsCleanUp());
}

bool Device::StartVamMicRmsMonitor() { return levelMonitor_->Start(); }

void Device::StopVamMicRmsMonitor() { levelMonitor_->Stop(); }

void Device::ReadFile(const std::string& category, const std::string& name, const ResponseCallback& callback) {
  callback(files_->ReadFile(category, name));
}

void Device::WriteFile(const std::string& category, const std::string& name, const std::string& data,
                       const ResponseCallback& callback) {
  callback(files_->WriteFile(category, name, data));
}

void Device::DeleteFile(const std::string& category, const std::string& name, const ResponseCallback& callback) {
  callback(files_->DeleteFile(category, name));
}

utilities::Job Device::PrepareFirmwareLoad(device::firmware::LoadRequest request) {
  return firmware_->PrepareFirmwareLoad(std::move(request));
}

// Runs the prepared job on the calling thread and returns when the job does. A caller that must
// not block takes the job from PrepareFirmwareLoad and runs it elsewhere.
void Device::LoadFirmware(device::firmware::LoadRequest request) { PrepareFirmwareLoad(std::move(request))(); }

void Device::CancelFirmwareLoad() { firmware_->CancelFirmwareLoad(); }

device::firmware::LoadEvent Device::GetFirmwareLoadStatus() const { return firmware_->GetFirmwareLoadStatus(); }

void Device::PlayTestTone(const ResponseCallback& callback) { audio_->PlayTestTone(callback); }

void Device::StopTestTone() { audio_->StopTestTone(); }

void Device::FastCalibrate(const ResponseCallback& callback) { audio_->FastCalibrate(callback); }

bool Device::IsAudioEventUnderway() const { return audio_->IsAudioEventUnderway(); }

bool Device::IsDefaultAudioDevice() const { return audio_->IsDefaultAudioDevice(); }

// Has the form of a miniaudio data callback. The input buffer is ignored; the frames are pulled
// through the lambda, as many at a time as the streaming function asks for.
void Device::StreamAudioFrames(ma_device* playback, void* output, const void* /*input*/, std::uint32_t frameCount) {
  device::audio::StreamAudioFrames(*playback, output, frameCount,
                                   [this](int count) { return properties_->GetAudioFrames(count); });
}

// udpName_ stays empty until a UDP connection is added. Without the test for an empty id, each
// device that has no such name would answer to an empty id.
bool Device::AnswersTo(const std::wstring& id) const { return id == state_.Id() || (!id.empty() && id == udpName_); }

std::vector<std::wstring> Device::GetConnectionIds() const {
  std::vector<std::wstring> ids;
  for (const auto& facade : connections_.All()) {
    ids.push_back(facade->GetConnection()->GetId());
  }
  return ids;
}

void Device::AddConnection(device::ConnectionFacadePtr connection) {
  // The name has to be read before the facade is moved into the set below.
  if (connection->GetType() == ConnectionType::UdpSocket) {
    udpName_ = utilities::Utf8ToWide(connection->GetDeviceName());
  }
  connections_.Add(std::move(connection));
  // Only the first connection is news: a second one makes the count 2 and publishes nothing. A
  // device that is expected back is left to OnReconnected, which publishes Reconnected instead.
  if (connections_.Count() == 1 && !IsExpectedBack()) {
    PublishConnection(Status::Connected);
  }
}

// Also runs on a device that is already working, when it gains a connection, hence the stop at the
// top. The versions come first because the session is configured from them, and the later requests
// go through that session. Shutdown is tested again after the steps that talk to the device or
// pause, and the rest is then skipped.
void Device::Start(bool cleanMedia) {
  StopWatching();
  state_.MarkStart();
  device::firmware::Firmware record = device::ReadVersions(connections_, agents_);
  session_.ConfigureAgent(record, connections_);
  state_.SetFirmware(std::move(record));
  if (IsShuttingDown()) {
    return;
  }
  TellFeatures(&Feature::OnConnectionsChanged);

  // Hardware is discovered only on an ordinary start. An awaited QORB7 gets 5 seconds to settle
  // instead, and a device that is resetting leaves its pause, and a hub its refresh of components,
  // to OnReconnected.
  if (awaitingReconnect_) {
    tasks_.Pause(SettlingTime);
    awaitingReconnect_ = false;
  } else if (!IsResetting()) {
    inventory_->DiscoverHardware();
  }
  ReadContextProperties();
  if (IsShuttingDown()) {
    return;
  }
  // No sooner, or a media device that is still coming up would be taken for a stale one and removed.
  TellFeatures(&Feature::OnStart, cleanMedia);
  StartWatching();
  TellFeatures(&Feature::OnStarted);
}

// Follows a Start of a device that was expected back. An awaited QORB7 has then already paused in
// Start, so with the pause here some 10 seconds pass before Reconnected is published.
void Device::OnReconnected() {
  // From here on a loss counts as unexpected again, since OnLastConnectionLost reads this flag.
  state_.SetResetting(false);
  const ProductType product = GetProductType();
  if (product == ProductType::VexaHub) {
    inventory_->RefreshHardwareComponents();
  }
  if (product == ProductType::VexaHub || product == ProductType::Qorb7) {
    tasks_.Pause(SettlingTime);
  }
  if (IsShuttingDown()) {
    return;
  }
  TellFeatures(&Feature::OnReconnected);
  PublishConnection(Status::Reconnected);
  if (state_.SetUsbSpeedResetPending(false)) {
    events_.status.Publish({"usb-speed-reset-finished"});
  }
}

// True tells the owner that the device has left and is not expected back. An unknown id gives
// false, and so does a loss that leaves other connections or that a reset or a wait for
// reconnection explains.
bool Device::RemoveConnection(const std::wstring& connectionId) {
  if (!connections_.Remove(connectionId)) {
    return false;
  }
  // What StartWatching starts depends on the channels in use, so the watchers stop before the
  // channels are registered anew and are chosen afresh for the connections that are left.
  StopWatching();
  if (connections_.IsEmpty()) {
    return OnLastConnectionLost();
  }
  session_.RegisterChannels(connections_);
  TellFeatures(&Feature::OnConnectionsChanged);
  StartWatching();
  return false;
}

void Device::StopAwaitingReconnect() {
  // The exchange lets only one caller see the flag set, so the Disconnected that was held back
  // when the QORB7 left is published once at most.
  if (awaitingReconnect_.exchange(false)) {
    PublishConnection(Status::Disconnected);
  }
}

// Joins nothing itself, so an owner of several devices can begin the shutdown of all before it
// waits for the first. Later calls do nothing.
void Device::BeginShutdown() {
  std::call_once(shutdownBegun_, [this] {
    tasks_.Stop();
    state_.Shutdown();
    update_.Shutdown();
    TellFeatures(&Feature::OnShutdown);
    // An update that has to run to its end may still need the agent, and so may a calibration that gives a bar its
    // dynamic boost back.
    if (!update_.IsRunning() && !audio_->IsRestoringBoost()) {
      agents_.Shutdown();
    }
  });
}

void Device::Shutdown() {
  BeginShutdown();
  std::call_once(shutDown_, [this] {
    // BeginShutdown spared the agents for the sake of the boost. Once that is restored they can
    // go, unless an update is under way, which still needs them.
    if (audio_->IsRestoringBoost()) {
      audio_->AwaitBoostRestore();
      if (!update_.IsRunning()) {
        agents_.Shutdown();
      }
    }
    // Whatever may still use the connections and the session is joined or stopped first; only then
    // are the connections cleared and the session closed.
    TellFeatures(&Feature::Join);
    agents_.Join();
    tasks_.Join();
    StopWatching();
    levelMonitor_->Stop();
    update_.Finish();
    awaitingReconnect_ = false;
    connections_.Clear();
    session_.Close();
  });
}

// The agent refuses some writes until it has seen the property on which they depend.
void Device::ReadContextProperties() {
  const auto catalogue = session_.GetCatalogue();
  for (const device::command::CommandDescriptor& property : catalogue->commands) {
    if (device::configuration::Agent::IsContextProperty(property.name)) {
      // The response is dropped, for the request alone shows the agent the property.
      session_.Request(property.name);
    }
  }
}

// The test for manufacturing comes after the component poller, so a QORB7 in manufacturing still
// gets that poller, and other products in manufacturing get none. Otherwise a QORB9 has its status
// polled, and a hub is polled over a socket but read for push events over UDP.
void Device::StartWatching() {
  const auto firmware = state_.GetFirmware();
  const ProductType product = firmware->productType;
  if (product == ProductType::Qorb7) {
    statusMonitor_->StartComponentPoller();
  }
  if (firmware->buildType == device::firmware::BuildType::Manufacturing) {
    return;
  }
  if (product == ProductType::Qorb9 || (product == ProductType::VexaHub && session_.RunsOver(ChannelType::Socket))) {
    statusMonitor_->StartStatusPoller();
  }
  if (product == ProductType::VexaHub && session_.RunsOver(ChannelType::UdpSocket)) {
    pushEventReader_->Start();
  }
}

// Start calls this before anything has been started, so both Stop calls have to put up with that.
void Device::StopWatching() {
  pushEventReader_->Stop();
  statusMonitor_->Stop();
}

// Decides what a loss means. A QORB7 that is neither resetting nor updating is awaited: no
// Disconnected goes out, and the result is false. A QORB9 that drops during an update, with no
// reset in progress, has its update reported as interrupted, publishes Disconnected and gives
// true.
bool Device::OnLastConnectionLost() {
  const ProductType product = GetProductType();
  const bool resetting = IsResetting();
  const bool updating = update_.IsRunning();
  // A camera restarts by itself in the course of an update.
  const bool updateInterrupted = updating && !resetting && product != ProductType::Visk8;

  awaitingReconnect_ = product == ProductType::Qorb7 && !resetting && !updating;
  const bool expectedBack = resetting || awaitingReconnect_ || IsStatusResetInProgress();
  TellFeatures(&Feature::OnDisconnected, updateInterrupted);
  // During an update, only an interruption is news, so a VISK8 that restarts publishes nothing.
  // The result below takes no account of the update.
  if (updating ? updateInterrupted : !expectedBack) {
    PublishConnection(Status::Disconnected);
  }
  return !expectedBack;
}

// Silent once shutdown has begun, so ending a device tells listeners nothing about its
// connections.
void Device::PublishConnection(Status status) {
  if (!IsShuttingDown()) {
    events_.connection.Publish({state_.Id(), status});
  }
}

}  // namespace zelmar
