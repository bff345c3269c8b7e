/*
 * Fills a miniaudio playback buffer by asking a callback for frames in chunks and copying each
 * reply in behind the one before. A failed reply ends the filling and adds the frames still
 * missing to the counter behind the device's user data.
 */
#include "Device/Audio/FrameStreaming.h"

#include <miniaudio.h>

#include <algorithm>
#include <span>

namespace zelmar::device::audio {
namespace {

constexpr std::uint32_t MaxFramesPerRequest = 65535;

}  // namespace

void StreamAudioFrames(const ma_device& device, void* output, std::uint32_t frameCount, const FrameRequest& request) {
  const std::size_t frameSize = ma_get_bytes_per_frame(device.playback.format, device.playback.channels);
  std::span room(static_cast<std::uint8_t*>(output), frameCount * frameSize);
  for (std::uint32_t remaining = frameCount; remaining > 0;) {
    // 70000 frames are asked for as 65535 and then 4465.
    const std::uint32_t chunk = std::min(remaining, MaxFramesPerRequest);
    const command::ResponsePtr response = request(static_cast<int>(chunk));
    if (!response->Ok()) {
      *static_cast<std::uint32_t*>(device.pUserData) += remaining;
      return;
    }
    const std::size_t size = std::min(response->payload.size(), room.size());
    std::copy_n(response->payload.begin(), size, room.begin());
    room = room.subspan(size);
    remaining -= chunk;
  }
}

}  // namespace zelmar::device::audio
