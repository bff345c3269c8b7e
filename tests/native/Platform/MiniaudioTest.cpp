/*
 * Checks that opening playback fails when the endpoint asked for or a default output is missing,
 * instead of going elsewhere. The second test probes the drivers itself, and is skipped where one
 * of them can open an output.
 */
#include "Platform/Miniaudio.h"

#include <gtest/gtest.h>
#include <miniaudio.h>

#include <algorithm>
#include <array>

namespace zelmar::platform {
namespace {

constexpr PcmFormat Stereo{.sampleFormat = 2, .channels = 2, .sampleRate = 44100};

class Silence final : public PlaybackSource {
  void OnPlaybackData(std::span<std::uint8_t>, std::uint32_t) noexcept override {}
  void OnPlaybackStopped() noexcept override {}
};

// Whether some driver of the library other than the silent one can open a default output on this machine.
bool MachineCanPlay() {
  std::array<ma_backend, MA_BACKEND_COUNT> drivers{};
  std::size_t count = 0;
  ma_get_enabled_backends(drivers.data(), drivers.size(), &count);
  return std::any_of(drivers.begin(), drivers.begin() + static_cast<std::ptrdiff_t>(count), [](ma_backend driver) {
    // The null driver opens on any machine and would make the answer true everywhere; a custom one
    // needs callbacks that are not given here.
    if (driver == ma_backend_null || driver == ma_backend_custom) {
      return false;
    }
    ma_device_config config = ma_device_config_init(ma_device_type_playback);
    config.playback.format = ma_format_s16;
    config.playback.channels = Stereo.channels;
    config.sampleRate = Stereo.sampleRate;
    ma_device device;
    // The list holds a single driver, so the library cannot fall back to another one.
    if (ma_device_init_ex(&driver, 1, nullptr, &config, &device) != MA_SUCCESS) {
      return false;
    }
    ma_device_uninit(&device);
    return true;
  });
}

TEST(Miniaudio, PlaysNowhereElseWhenAnEndpointCannotBeOpened) {
  Silence source;
  EXPECT_FALSE(Miniaudio().OpenPlayback(AudioDeviceId{'?'}, Stereo, source).Ok());
}

TEST(Miniaudio, FailsToOpenTheDefaultOutputOfAMachineWithoutSound) {
  if (MachineCanPlay()) {
    GTEST_SKIP() << "This machine can play sound.";
  }
  Silence source;
  EXPECT_FALSE(Miniaudio().OpenPlayback(std::nullopt, Stereo, source).Ok());
  // The same format opens with the null driver, so the failure above is due to the machine.
  EXPECT_TRUE(Miniaudio(Miniaudio::Driver::Null).OpenPlayback(std::nullopt, Stereo, source).Ok());
}

}  // namespace
}  // namespace zelmar::platform
