#include "Platform/Miniaudio.h"

#include <gtest/gtest.h>

namespace zelmar::platform {
namespace {

class Silence final : public PlaybackSource {
  void OnPlaybackData(std::span<std::uint8_t>, std::uint32_t) noexcept override {}
  void OnPlaybackStopped() noexcept override {}
};

TEST(Miniaudio, PlaysNowhereElseWhenAnEndpointCannotBeOpened) {
  constexpr PcmFormat Stereo{.sampleFormat = 2, .channels = 2, .sampleRate = 44100};
  Silence source;
  EXPECT_FALSE(Miniaudio().OpenPlayback(AudioDeviceId{'?'}, Stereo, source).Ok());
}

}  // namespace
}  // namespace zelmar::platform
