#include "support/Services/FakeSoundSystem.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "Platform/BackEnds.h"
#include "Platform/Miniaudio.h"
#include "Utilities/Signal.h"

namespace zelmar::test {
namespace {

using namespace platform;

class TappedPlayback;

struct Machine {
  bool keepsRecords = false;  // Only while there is a FakeSoundSystem to ask for them.
  std::vector<FakeEndpoint> endpoints;
  std::vector<FakeDevnode> devnodes;
  std::map<std::string, unsigned> faults;
  std::function<void()> onStart;
  std::vector<std::shared_ptr<PlaybackRecord>> records;
  std::vector<TappedPlayback*> playing;
  std::vector<std::string> changes;
};

const Immortal<std::mutex> MachineMutex;  // Also guards the records.
const Immortal<Machine> TheMachine;

// Gives access to the machine until the end of its scope or expression.
class Locked {
 public:
  Machine& operator*() const { return *TheMachine; }
  Machine* operator->() const { return &*TheMachine; }

 private:
  const std::lock_guard<std::mutex> lock_{*MachineMutex};
};

constexpr Failure Injected{"injected", FakeSoundSystem::InjectedError};

bool Fails(const std::string& operation) {
  const Locked machine;
  unsigned& remaining = machine->faults[operation];
  return remaining > 0 && remaining-- > 0;
}

// Stands between a real playback device and its source.
class TappedPlayback final : public PlaybackDevice, PlaybackSource {
 public:
  TappedPlayback(PlaybackRecord record, PlaybackSource& source)
      : record_(std::make_shared<PlaybackRecord>(std::move(record))),
        source_(source),
        device_(std::move(*Miniaudio(Miniaudio::Driver::Null).OpenPlayback(std::nullopt, record_->format, *this))) {
    const Locked machine;
    if (machine->keepsRecords) {
      machine->records.push_back(record_);
    }
    machine->playing.push_back(this);
  }

  ~TappedPlayback() override {
    device_.reset();
    const Locked machine;
    record_->open = false;
    std::erase(machine->playing, this);
  }

  Result<> Start() override {
    if (Fails("Start") || !device_->Start().Ok()) {
      return Injected;
    }
    prerolled_.Wait();
    if (const auto action = Locked()->onStart) {
      action();
    }
    return {};
  }

  bool IsRunning() const override { return !stopped_ && device_->IsRunning(); }

  void Stop(bool notify) {
    stopped_ = true;
    if (notify) {
      source_.OnPlaybackStopped();
    }
  }

 private:
  void OnPlaybackData(std::span<std::uint8_t> output, std::uint32_t frameCount) noexcept override {
    source_.OnPlaybackData(output, frameCount);
    const Locked machine;
    record_->samples.insert(record_->samples.end(), output.begin(), output.end());
    if (record_->samples.size() >= FakeSoundSystem::PrerollBytes) {
      prerolled_.Raise();
    }
  }

  void OnPlaybackStopped() noexcept override { source_.OnPlaybackStopped(); }

  const std::shared_ptr<PlaybackRecord> record_;
  PlaybackSource& source_;
  utilities::Signal prerolled_;
  std::atomic<bool> stopped_ = false;
  std::unique_ptr<PlaybackDevice> device_;
};

// The first byte of a device's id is the index of its endpoint.
class FakeContext final : public AudioContext {
 public:
  Result<AudioDevices> GetDevices() override {
    if (Fails("GetDevices")) {
      return Injected;
    }
    const Locked machine;
    AudioDevices devices;
    std::uint8_t index = 0;
    for (const FakeEndpoint& endpoint : machine->endpoints) {
      auto& list = endpoint.flow == AudioFlow::Render ? devices.playback : devices.capture;
      list.push_back({.id = {index++}, .endpointId = endpoint.id, .isDefault = endpoint.isDefault});
    }
    return devices;
  }
};

class FakeAudioLibrary final : public AudioLibrary {
 public:
  Result<std::unique_ptr<AudioContext>> OpenContext() override {
    if (Fails("OpenContext")) {
      return Injected;
    }
    return {std::make_unique<FakeContext>()};
  }

  Result<std::unique_ptr<PlaybackDevice>> OpenPlayback(const std::optional<AudioDeviceId>& id, const PcmFormat& format,
                                                       PlaybackSource& source) override {
    if (Fails("OpenPlayback")) {
      return Injected;
    }
    const std::wstring endpointId = id ? Locked()->endpoints.at(id->front()).id : L"";
    return {std::make_unique<TappedPlayback>(PlaybackRecord{endpointId, format}, source)};
  }
};

class OpenDevnode final : public MediaDevnode {
 public:
  explicit OpenDevnode(FakeDevnode devnode) : devnode_(std::move(devnode)) {}

  Result<> Identify() override { return Fails("Identify") ? Injected : Result<>(); }

  Result<> Remove() override {
    if (devnode_.removalError != 0) {
      return Failure{"Remove", devnode_.removalError};
    }
    const Locked machine;
    std::erase_if(machine->devnodes,
                  [this](const FakeDevnode& other) { return other.info.instanceId == devnode_.info.instanceId; });
    machine->changes.push_back(devnode_.info.instanceId);
    return {};
  }

  bool NeedsReboot() override { return devnode_.needsReboot; }

 private:
  const FakeDevnode devnode_;
};

class FakeDevnodeSet final : public MediaDevnodeSet {
 public:
  Result<std::unique_ptr<MediaDevnode>> Open(const std::string& instanceId) override {
    if (Fails("Open")) {
      return Injected;
    }
    const Locked machine;
    for (const FakeDevnode& devnode : machine->devnodes) {
      if (devnode.info.instanceId == instanceId) {
        return {std::make_unique<OpenDevnode>(devnode)};
      }
    }
    return Injected;
  }
};

class FakeMediaSystem final : public MediaSystem {
 public:
  Result<std::vector<AudioEndpoint>> ListEndpoints(AudioFlow flow) override {
    if (Fails("ListEndpoints")) {
      return Injected;
    }
    const Locked machine;
    std::vector<AudioEndpoint> endpoints;
    for (const FakeEndpoint& endpoint : machine->endpoints) {
      if (endpoint.flow == flow) {
        // Like a virtual device, one without a container lacks the property.
        const bool contained = endpoint.containerId != Guid{};
        endpoints.push_back({endpoint.id, contained ? Result<Guid>(endpoint.containerId) : Injected});
      }
    }
    return endpoints;
  }

  std::vector<MediaDevnodeInfo> ListDevnodes() override {
    const Locked machine;
    std::vector<MediaDevnodeInfo> devnodes;
    std::ranges::transform(machine->devnodes, std::back_inserter(devnodes), &FakeDevnode::info);
    return devnodes;
  }

  Result<std::unique_ptr<MediaDevnodeSet>> CreateDevnodeSet() override {
    if (Fails("CreateDevnodeSet")) {
      return Injected;
    }
    return {std::make_unique<FakeDevnodeSet>()};
  }

  void Rescan() override { Locked()->changes.emplace_back("rescan"); }
};

AudioLibrary* systemAudioLibrary = nullptr;
MediaSystem* systemMediaSystem = nullptr;

}  // namespace

void InstallFakeSoundServices() {
  systemAudioLibrary = &Service<AudioLibrary>::Get();
  systemMediaSystem = &Service<MediaSystem>::Get();
  InstallBackEnd<AudioLibrary, FakeAudioLibrary>();
  InstallBackEnd<MediaSystem, FakeMediaSystem>();
}

AudioLibrary& SystemAudioLibrary() { return *systemAudioLibrary; }

MediaSystem& SystemMediaSystem() { return *systemMediaSystem; }

FakeSoundSystem::FakeSoundSystem() {
  const Locked machine;
  *machine = {};
  machine->keepsRecords = true;
}

FakeSoundSystem::~FakeSoundSystem() { *Locked() = {}; }

void FakeSoundSystem::AddEndpoint(FakeEndpoint endpoint) { Locked()->endpoints.push_back(std::move(endpoint)); }

void FakeSoundSystem::AddDevnode(FakeDevnode devnode) { Locked()->devnodes.push_back(std::move(devnode)); }

void FakeSoundSystem::Fail(const std::string& operation, unsigned times) { Locked()->faults[operation] = times; }

void FakeSoundSystem::OnStart(std::function<void()> action) { Locked()->onStart = std::move(action); }

void FakeSoundSystem::StopPlaybacks(bool notify) {
  const Locked machine;
  for (TappedPlayback* playback : machine->playing) {
    playback->Stop(notify);
  }
}

std::vector<PlaybackRecord> FakeSoundSystem::Playbacks() const {
  const Locked machine;
  std::vector<PlaybackRecord> records;
  for (const auto& record : machine->records) {
    records.push_back(*record);
  }
  return records;
}

std::vector<std::string> FakeSoundSystem::Changes() const { return Locked()->changes; }

}  // namespace zelmar::test
