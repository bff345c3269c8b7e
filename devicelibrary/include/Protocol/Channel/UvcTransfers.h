#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Network/Transport/UvcChannel.h"
#include "Utilities/Bytes.h"

namespace zelmar::protocol::channel {

// Any other number is that of a data object, and asks for it.
enum class CameraCommand : std::uint8_t { Begin = 0, Reset = 2, StartUpgrade = 32, ConfigArchive = 34 };

struct CameraCredentials {
  std::string id;
  std::string key;
};

// What announces a file or a firmware image to a camera: its name, size and MD5, in 165 bytes.
// Nothing for a name of more than 127 characters, or for no data.
std::optional<utilities::Bytes> MakeFileDescriptor(std::string_view name, utilities::ByteView data);

// The protocol that our cameras speak over their extension units. Every operation runs on the caller's thread, and
// gives up at its first failure. A camera follows one command and its blocks at a time.
class UvcTransfers {
 public:
  // Finds the camera's extension units and the size of its data blocks.
  explicit UvcTransfers(std::shared_ptr<network::transport::UvcChannel> camera);

  std::optional<utilities::Bytes> GetExtensionUnit(network::transport::ExtensionUnitControl control,
                                                   std::size_t length) const;
  bool SetExtensionUnit(network::transport::ExtensionUnitControl control, utilities::Bytes data) const;

  // The data bytes in one block. 0 for a camera without usable blocks, on which every block operation fails.
  std::uint32_t GetDataChunkSize() const { return dataChunkSize_; }

  // True when the camera has accepted the command and repeats it.
  bool SendCommand(CameraCommand command) const;

  // True when the write went through: a camera that resets confirms nothing.
  bool SendResetCommand() const;

  // Whether the camera has accepted the last command or block.
  bool IsStatusOk() const;

  // Fills the start of `destination`. Fails on an object that does not fit it, is damaged, or stalls.
  bool ReadData(std::uint8_t object, std::span<std::uint8_t> destination) const;

  // Sends a block that the caller has made, header included. A short one is padded with zeros.
  bool WriteDataBlock(utilities::ByteView block) const;

  // Tells the camera that the file of this descriptor follows.
  bool AnnounceFile(CameraCommand command, utilities::ByteView descriptor) const;

  bool WriteFile(CameraCommand command, std::string_view name, utilities::ByteView data) const;
  bool WriteConfigArchive(utilities::ByteView archive) const;

  // The 14 bytes that tell how far the camera is with writing its flash.
  std::optional<utilities::Bytes> ReadWriteFlashStatus() const;

  // Both texts are empty when the camera holds no credentials.
  std::optional<CameraCredentials> ReadCredentials() const;
  bool WriteCredentials(std::string_view id, std::string_view key) const;

 protected:
  const network::transport::UvcChannel& Camera() const { return *camera_; }

 private:
  enum class BlockType : std::uint8_t;
  struct Block;

  bool BeginTransfer(CameraCommand command) const;
  std::optional<Block> ReadBlock() const;
  bool ReadObjectBlocks(std::span<std::uint8_t> object) const;
  bool WriteBlocks(BlockType type, utilities::ByteView object) const;

  const std::shared_ptr<network::transport::UvcChannel> camera_;
  std::uint32_t dataChunkSize_ = 0;
};

}  // namespace zelmar::protocol::channel
