#pragma once

#include <vector>

#include "Device/Command/Response.h"
#include "Device/State/AgentSession.h"

namespace zelmar::device {

// Gets (without values) or sets "microphone_array_mute" on a real hub, where it is no command of its own but a field of
// the mixer engine's audio profile. Calls take turns across all devices, as the mixer's answers name no request.
command::ResponsePtr MixerCfgArrayMute(const AgentSession& session, const std::vector<int>& values);

}  // namespace zelmar::device
