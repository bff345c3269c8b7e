#pragma once

#include "Utilities/Bytes.h"

namespace zelmar::device::audio {

// The built-in test tone: a WAV file of 12 s, in stereo, of 16-bit samples at 44.1 kHz. The build generates it.
utilities::ByteView TestClip();

}  // namespace zelmar::device::audio
