#pragma once

#include <cstdint>

#include "Protocol/Packet/UniConnectPacket.h"

namespace zelmar::device::file {

// The stream that a block-transfer request belongs to.
enum class StreamClass : std::uint8_t { ShortWrite = 0, Audio = 1, Spare = 2, LargeFile = 3 };

// The beginning of a request of that class: its selector, and in field 0x01 the key that the device expects with it.
protocol::uni_connect::BlockTransfer MakeBlockTransfer(StreamClass streamClass,
                                                       protocol::uni_connect::BlockTransferOpcode opcode,
                                                       protocol::uni_connect::Direction direction);

}  // namespace zelmar::device::file
