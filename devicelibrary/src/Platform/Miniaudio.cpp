#include "Platform/Miniaudio.h"

#include <miniaudio.h>

#include <algorithm>
#include <bit>
#include <mutex>
#include <utility>
#include <vector>

#include "Platform/Immortal.h"

namespace zelmar::platform {
namespace {

// Empty: the library's own order of preference, which ends with its silent driver.
using Backends = std::span<const ma_backend>;

constexpr std::array NullOnly{ma_backend_null};

// A device id means an endpoint, which only WASAPI knows.
constexpr std::array EndpointDrivers{ma_backend_wasapi};

// The drivers that reach the system's sound service, best first. Where the library has WASAPI, that alone, as for an
// endpoint. Elsewhere the library's own order without the silent driver and the one that a program would supply.
std::vector<ma_backend> FindSystemDrivers() {
  if (ma_is_backend_enabled(ma_backend_wasapi) == MA_TRUE) {
    return {EndpointDrivers.begin(), EndpointDrivers.end()};
  }
  std::array<ma_backend, MA_BACKEND_COUNT> enabled{};
  std::size_t count = 0;
  ma_get_enabled_backends(enabled.data(), enabled.size(), &count);
  std::vector<ma_backend> real(enabled.begin(), enabled.begin() + static_cast<std::ptrdiff_t>(count));
  std::erase_if(real, [](ma_backend driver) { return driver == ma_backend_null || driver == ma_backend_custom; });
  return real;
}

Backends SystemDrivers() {
  static const Immortal<std::vector<ma_backend>> drivers(FindSystemDrivers());
  return *drivers;
}

// A listing of devices may well come from the silent driver: it names no endpoint.
Backends ContextDriversOf(Miniaudio::Driver driver) {
  return driver == Miniaudio::Driver::Null ? Backends(NullOnly) : Backends();
}

// Left to itself the library would hand a request that one driver fails to the next, and in the end play to the silent
// one, or misread an endpoint's id as one of its own.
Backends PlaybackDriversOf(Miniaudio::Driver driver, bool toEndpoint) {
  if (toEndpoint) {
    return EndpointDrivers;
  }
  return driver == Miniaudio::Driver::Null ? Backends(NullOnly) : SystemDrivers();
}

// Some drivers change global state as a context or a device is made or released, so only one thread may do that.
[[nodiscard]] std::unique_lock<std::mutex> LockSetUp() {
  static const Immortal<std::mutex> mutex;
  return std::unique_lock(*mutex);
}

Result<> Checked(ma_result status, std::string_view call) {
  return status == MA_SUCCESS ? Result<>() : Failure{call, status};
}

class Context final : public AudioContext {
 public:
  ~Context() override {
    if (initialized_) {
      const auto lock = LockSetUp();
      ma_context_uninit(&context_);
    }
  }

  Result<> Initialize(Backends backends) {
    const auto lock = LockSetUp();
    const ma_result status =
        ma_context_init(backends.data(), static_cast<ma_uint32>(backends.size()), nullptr, &context_);
    initialized_ = status == MA_SUCCESS;
    return Checked(status, "ma_context_init");
  }

  Result<AudioDevices> GetDevices() override {
    ma_device_info* playback = nullptr;
    ma_device_info* capture = nullptr;
    ma_uint32 playbackCount = 0;
    ma_uint32 captureCount = 0;
    const ma_result status = ma_context_get_devices(&context_, &playback, &playbackCount, &capture, &captureCount);
    if (status != MA_SUCCESS) {
      return Failure{"ma_context_get_devices", status};
    }
    return AudioDevices{Describe({playback, playbackCount}), Describe({capture, captureCount})};
  }

 private:
  std::vector<AudioDeviceInfo> Describe(std::span<const ma_device_info> devices) const {
    std::vector<AudioDeviceInfo> described;
    for (const ma_device_info& device : devices) {
      described.push_back({.id = std::bit_cast<AudioDeviceId>(device.id),
                           .endpointId = EndpointIdOf(device.id),
                           .isDefault = device.isDefault != MA_FALSE});
    }
    return described;
  }

  std::wstring EndpointIdOf(const ma_device_id& id) const {
    if (context_.backend != ma_backend_wasapi) {
      return {};
    }
    return {std::begin(id.wasapi), std::ranges::find(id.wasapi, 0)};
  }

  ma_context context_{};
  bool initialized_ = false;
};

class Playback final : public PlaybackDevice {
 public:
  // The library ignores a device that it has not initialised.
  ~Playback() override {
    const auto lock = LockSetUp();
    ma_device_uninit(&device_);
  }

  Result<> Initialize(Backends backends, const std::optional<AudioDeviceId>& id, const PcmFormat& format,
                      PlaybackSource& source) {
    auto deviceId = std::bit_cast<ma_device_id>(id.value_or(AudioDeviceId{}));
    ma_device_config config = ma_device_config_init(ma_device_type_playback);
    config.playback.pDeviceID = id ? &deviceId : nullptr;
    config.playback.format = static_cast<ma_format>(format.sampleFormat);
    config.playback.channels = format.channels;
    config.sampleRate = format.sampleRate;
    config.dataCallback = OnData;
    config.notificationCallback = OnNotification;
    config.pUserData = &source;
    // To follow a change of the default output, the library would stop and restart the device on a thread of the
    // system's, while the owner, who has heard of the stop, destroys it.
    config.wasapi.noAutoStreamRouting = MA_TRUE;

    const auto lock = LockSetUp();
    return Checked(
        ma_device_init_ex(backends.data(), static_cast<ma_uint32>(backends.size()), nullptr, &config, &device_),
        "ma_device_init");
  }

  Result<> Start() override { return Checked(ma_device_start(&device_), "ma_device_start"); }
  bool IsRunning() const override { return ma_device_is_started(&device_) != MA_FALSE; }

 private:
  static PlaybackSource& SourceOf(const ma_device& device) { return *static_cast<PlaybackSource*>(device.pUserData); }

  static void OnData(ma_device* device, void* output, const void* /*input*/, ma_uint32 frameCount) {
    const std::size_t frameSize = ma_get_bytes_per_frame(device->playback.format, device->playback.channels);
    SourceOf(*device).OnPlaybackData({static_cast<std::uint8_t*>(output), frameCount * frameSize}, frameCount);
  }

  static void OnNotification(const ma_device_notification* notification) {
    if (notification->type == ma_device_notification_type_stopped) {
      SourceOf(*notification->pDevice).OnPlaybackStopped();
    }
  }

  ma_device device_{};
};

// The library keeps pointers into its objects, so they are initialised where they will stay.
template <typename Interface, typename Concrete, typename... Arguments>
Result<std::unique_ptr<Interface>> Open(Arguments&&... arguments) {
  auto object = std::make_unique<Concrete>();
  if (const Result<> initialized = object->Initialize(std::forward<Arguments>(arguments)...); !initialized.Ok()) {
    return initialized.Error();
  }
  return std::unique_ptr<Interface>(std::move(object));
}

}  // namespace

Result<std::unique_ptr<AudioContext>> Miniaudio::OpenContext() {
  return Open<AudioContext, Context>(ContextDriversOf(driver_));
}

// An output that cannot be opened fails, so that nobody hears of a tone that was never played.
Result<std::unique_ptr<PlaybackDevice>> Miniaudio::OpenPlayback(const std::optional<AudioDeviceId>& id,
                                                                const PcmFormat& format, PlaybackSource& source) {
  const Backends drivers = PlaybackDriversOf(driver_, id.has_value());
  if (drivers.empty()) {
    return Failure{"ma_device_init", MA_NO_BACKEND};
  }
  return Open<PlaybackDevice, Playback>(drivers, id, format, source);
}

}  // namespace zelmar::platform
