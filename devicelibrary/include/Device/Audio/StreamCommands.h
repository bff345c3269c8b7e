#pragma once

#include <cstdint>

#include "Device/Command/CommandRegistry.h"
#include "Device/Configuration/AudioRecords.h"
#include "Protocol/Packet/UniConnectPacket.h"
#include "Utilities/Bytes.h"

// The commands that move raw audio between the host and a device.
namespace zelmar::device::audio {

namespace commands {

// Reads one packet. The `parameters` are an AudioProtocol, and the response's data is the packet's.
inline constexpr char AudioReadStream[] = "audio_read_stream";

// Sends one block, and awaits no reply. The `parameters` are a StreamBlock.
inline constexpr char AudioWriteStream[] = "audio_write_stream";

}  // namespace commands

enum class AudioProtocol { UniConnect = 0, VexaAudio = 1 };

struct StreamBlock {
  configuration::AudioStreamingInfo info{};
  std::uint32_t streamValue = 0;
  utilities::Bytes samples{};  // Interleaved. An incomplete last frame is not sent.
  protocol::uni_connect::BlockTransferOpcode opcode{};
};

void RegisterCommands(command::CommandRegistry& registry);

}  // namespace zelmar::device::audio
