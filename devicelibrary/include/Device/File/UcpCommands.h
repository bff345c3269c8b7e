#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Device/Command/CommandRegistry.h"
#include "Device/File/FileCatalogue.h"
#include "Protocol/Packet/UniConnectPacket.h"
#include "Utilities/Bytes.h"

// The commands that speak the block-transfer section of UCP frames, on the "uniconnect" channel.
namespace zelmar::device::file {

namespace commands {

// The `parameters` of these four are a UcpContextPtr. Their `values` are:
inline constexpr char BTInit[] = "bt_init";    // Whether it is the first of the transfer.
inline constexpr char BTXfer[] = "bt_xfer";    // The number of bytes to send, and the chunk size.
inline constexpr char BTExec[] = "bt_exec";    // Whether it is the last of the transfer.
inline constexpr char BTAbort[] = "bt_abort";  // None.

// The `parameters` are the file's name, a std::string. The response's data is the size.
inline constexpr char Chip0FileSize[] = "chip0_file_size";
inline constexpr char Chip1FileSize[] = "chip1_file_size";

// The `parameters` are a ShortWrite.
inline constexpr char WriteFileShort[] = "write_file_short";

}  // namespace commands

// Where a block transfer stands. A file travels in frames, a frame in blocks and a block in chunks.
struct UcpFileTransferContext {
  static constexpr std::uint32_t BlockSize = 256 * 1024;
  static constexpr std::uint32_t FrameSize = 4 * BlockSize;

  bool IsRead() const { return direction == protocol::uni_connect::Direction::Read; }
  std::uint32_t Offset() const { return totalLength - totalRemaining; }

  FileId fileId = 0;
  std::string fileName{};
  bool chip1 = false;
  protocol::uni_connect::Direction direction = protocol::uni_connect::Direction::Write;
  std::uint16_t transferId = 0;
  std::shared_ptr<const utilities::Bytes> contents{};  // Of a write.
  std::uint32_t totalLength = 0;

  bool newFrame = true;  // The next "bt_init" opens a frame rather than a block.
  std::uint16_t frameIndex = 0;
  std::uint16_t blockIndex = 0;  // Within its frame.
  std::uint32_t totalRemaining = 0;
  std::uint32_t frameRemaining = 0;
  std::uint32_t blockRemaining = 0;
};

using UcpContextPtr = std::shared_ptr<const UcpFileTransferContext>;

// A file that fits in one request.
struct ShortWrite {
  protocol::uni_connect::BlockTransferOpcode opcode{};
  utilities::Bytes data{};
};

// Whether a request for a file on that chip has to be routed: the link to a hub reaches only one of its two chips.
bool IsOnOtherChip(const firmware::Firmware& device, bool chip1);

void RegisterUcpCommands(command::CommandRegistry& registry);

}  // namespace zelmar::device::file
