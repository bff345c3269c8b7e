#pragma once

#include <cstdint>
#include <functional>

#include "Device/Command/Response.h"

struct ma_device;

namespace zelmar::device::audio {

// Asks the device for that many frames, and gives its response.
using FrameRequest = std::function<command::ResponsePtr(int frameCount)>;

// The body of a playback device's data callback: fills `output` with the payloads of as many requests as it takes, and
// drops what does not fit. The device's user data is a std::uint32_t, to which it adds the frames that did not come.
void StreamAudioFrames(const ma_device& device, void* output, std::uint32_t frameCount, const FrameRequest& request);

}  // namespace zelmar::device::audio
