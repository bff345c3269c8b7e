#include "Protocol/Channel/UvcTransfers.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "Platform/Clock.h"
#include "Utilities/ByteReader.h"
#include "Utilities/ByteWriter.h"
#include "Utilities/Crc32.h"
#include "Utilities/Md5.h"
#include "Utilities/Substrings.h"

namespace zelmar::protocol::channel {
namespace {

using network::transport::ExtensionUnit;
using network::transport::ExtensionUnitControl;
using utilities::ByteReader;
using utilities::Bytes;
using utilities::ByteView;
using utilities::ByteWriter;
using Direction = network::transport::ExtensionUnitRequest::Direction;

constexpr ExtensionUnit Units[] = {
    {16, {0xD2E8C145, 0x7B3F, 0x4E90, {0xA6, 0xD2, 0x51, 0xF0, 0xB7, 0xC3, 0x9E, 0x84}}},
    {20, {0x5B9C0E37, 0x2F64, 0x4D1A, {0xB8, 0xE5, 0xC7, 0xA3, 0x1F, 0x6D, 0x20, 0x98}}},
    {23, {0xE47A2C91, 0x6D08, 0x4B35, {0x9F, 0x1C, 0x82, 0xD5, 0xE0, 0xA6, 0xB3, 0xC7}}},
    {25, {0x71C3F5D8, 0x0A2B, 0x4C69, {0xBD, 0x47, 0xE9, 0xF2, 0x81, 0x6A, 0x05, 0xD3}}},
};

constexpr ExtensionUnitControl StatusControl{.unitId = 23, .selector = 4};
constexpr ExtensionUnitControl CommandControl{.unitId = 23, .selector = 5};
constexpr ExtensionUnitControl DataControl{.unitId = 23, .selector = 6};
constexpr ExtensionUnitControl WriteFlashControl{.unitId = 23, .selector = 7};
constexpr ExtensionUnitControl CredentialsControl{.unitId = 25, .selector = 1};

constexpr std::size_t CommandSize = 5;
constexpr std::size_t WriteFlashStatusSize = 14;
constexpr std::uint32_t BlockHeaderSize = 13;
constexpr std::uint32_t MaxBlockSize = 0xFFFF;  // The length of a control request has 16 bits.

constexpr std::size_t FileNameSize = 128;
constexpr std::size_t FileDescriptorSize = 165;

constexpr std::size_t CredentialsSize = 257;
constexpr std::uint8_t CredentialsPresent = 1;
constexpr std::string_view IdLabel = "id:";
constexpr std::string_view KeyLabel = "|key:";

constexpr std::chrono::seconds StallTimeout{5};
constexpr std::chrono::seconds FileStoreTime{1};

Bytes Encode(CameraCommand command) {
  return ByteWriter().U8(static_cast<std::uint8_t>(command)).PadTo(CommandSize).Take();
}

std::optional<CameraCredentials> ParseCredentials(std::string_view text) {
  text = utilities::BeforeTerminator(text);
  const std::size_t idEnd = text.find(KeyLabel, IdLabel.size());
  if (idEnd == std::string_view::npos) {
    return std::nullopt;
  }
  return CameraCredentials{.id = std::string(text.substr(IdLabel.size(), idEnd - IdLabel.size())),
                           .key = std::string(text.substr(idEnd + KeyLabel.size()))};
}

}  // namespace

enum class UvcTransfers::BlockType : std::uint8_t {
  // To the camera.
  Descriptor = 0,
  FileData = 1,

  // From the camera. Any other type carries data of the object.
  ObjectHeader = 1,
  NotReady = 2,
  End = 3,
  Error = 4,
};

struct UvcTransfers::Block {
  BlockType type{};
  std::uint32_t offset = 0;
  std::uint32_t total = 0;
  std::uint32_t length = 0;
  Bytes body;  // All that follows the header, whatever `length` claims.
};

std::optional<Bytes> MakeFileDescriptor(std::string_view name, ByteView data) {
  utilities::Md5Digest digest{};
  if (name.size() >= FileNameSize || data.empty() || utilities::Md5(data, digest) != 0) {
    return std::nullopt;
  }
  ByteWriter out;
  out.Append(name).PadTo(FileNameSize).U32Le(static_cast<std::uint32_t>(data.size())).Append(digest);
  return out.PadTo(FileDescriptorSize).Take();
}

UvcTransfers::UvcTransfers(std::shared_ptr<network::transport::UvcChannel> camera) : camera_(std::move(camera)) {
  camera_->LabelNodes(Units);
  const std::uint32_t blockSize = camera_->GetExtensionUnitLength(DataControl);
  if (blockSize > BlockHeaderSize && blockSize <= MaxBlockSize) {
    dataChunkSize_ = blockSize - BlockHeaderSize;
  }
}

std::optional<Bytes> UvcTransfers::GetExtensionUnit(ExtensionUnitControl control, std::size_t length) const {
  Bytes data(length);
  if (!camera_->ExtensionUnitTransfer({Direction::Get, control, data})) {
    return std::nullopt;
  }
  return data;
}

bool UvcTransfers::SetExtensionUnit(ExtensionUnitControl control, Bytes data) const {
  return camera_->ExtensionUnitTransfer({Direction::Set, control, data});
}

bool UvcTransfers::SendCommand(CameraCommand command) const {
  if (!SetExtensionUnit(CommandControl, Encode(command)) || !IsStatusOk()) {
    return false;
  }
  const std::optional<Bytes> echo = GetExtensionUnit(CommandControl, CommandSize);
  return echo && CameraCommand{echo->front()} == command;
}

bool UvcTransfers::SendResetCommand() const { return SetExtensionUnit(CommandControl, Encode(CameraCommand::Reset)); }

bool UvcTransfers::IsStatusOk() const { return GetExtensionUnit(StatusControl, 1) == Bytes{0}; }

bool UvcTransfers::BeginTransfer(CameraCommand command) const {
  return dataChunkSize_ != 0 && SendCommand(CameraCommand::Begin) && SendCommand(command);
}

bool UvcTransfers::ReadData(std::uint8_t object, std::span<std::uint8_t> destination) const {
  if (!BeginTransfer(CameraCommand{object})) {
    return false;
  }
  const std::optional<Block> header = ReadBlock();
  if (!header || header->type != BlockType::ObjectHeader) {
    return false;
  }
  ByteReader in(header->body);
  const std::uint32_t size = in.U32Le();
  const std::uint32_t crc = in.U32Le();
  if (!in.Ok() || size > destination.size()) {
    return false;
  }
  const std::span<std::uint8_t> data = destination.first(size);
  return ReadObjectBlocks(data) && utilities::Crc32(0, data) == crc;
}

std::optional<UvcTransfers::Block> UvcTransfers::ReadBlock() const {
  const std::optional<Bytes> bytes = GetExtensionUnit(DataControl, BlockHeaderSize + dataChunkSize_);
  if (!bytes) {
    return std::nullopt;
  }
  ByteReader in(*bytes);
  return Block{.type = BlockType{in.U8()},
               .offset = in.U32Le(),
               .total = in.U32Le(),
               .length = in.U32Le(),
               .body = utilities::ToBytes(in.Rest())};
}

// The camera may end an object early. The CRC then tells whether anything is missing.
bool UvcTransfers::ReadObjectBlocks(std::span<std::uint8_t> object) const {
  platform::Deadline stall(StallTimeout);
  while (!object.empty()) {
    const std::optional<Block> block = ReadBlock();
    if (!block || block->type == BlockType::Error) {
      return false;
    }
    if (block->type == BlockType::End) {
      return true;
    }
    if (block->type != BlockType::NotReady) {
      if (block->length > std::min(block->body.size(), object.size())) {
        return false;
      }
      std::copy_n(block->body.begin(), block->length, object.begin());
      object = object.subspan(block->length);
      if (std::uint64_t{block->offset} + block->length == block->total) {
        return true;
      }
      if (block->length != 0) {
        stall = platform::Deadline(StallTimeout);
      }
    }
    if (stall.Passed()) {
      return false;
    }
  }
  return true;
}

bool UvcTransfers::WriteDataBlock(ByteView block) const {
  const std::size_t blockSize = BlockHeaderSize + dataChunkSize_;
  return dataChunkSize_ != 0 && block.size() <= blockSize &&
         SetExtensionUnit(DataControl, ByteWriter().Append(block).PadTo(blockSize).Take());
}

// The camera confirms each block of a descriptor, but a file only as a whole.
bool UvcTransfers::WriteBlocks(BlockType type, ByteView object) const {
  const auto total = static_cast<std::uint32_t>(object.size());
  for (std::uint32_t offset = 0; offset < total;) {
    const std::uint32_t length = std::min(dataChunkSize_, total - offset);
    ByteWriter block;
    block.U8(static_cast<std::uint8_t>(type)).U32Le(offset).U32Le(total).U32Le(length);
    block.Append(object.subspan(offset, length));
    if (!WriteDataBlock(block.View()) || (type == BlockType::Descriptor && !IsStatusOk())) {
      return false;
    }
    offset += length;
  }
  return true;
}

bool UvcTransfers::AnnounceFile(CameraCommand command, ByteView descriptor) const {
  return descriptor.size() == FileDescriptorSize && BeginTransfer(command) &&
         WriteBlocks(BlockType::Descriptor, descriptor);
}

bool UvcTransfers::WriteFile(CameraCommand command, std::string_view name, ByteView data) const {
  const std::optional<Bytes> descriptor = MakeFileDescriptor(name, data);
  if (!descriptor || !AnnounceFile(command, *descriptor) || !WriteBlocks(BlockType::FileData, data)) {
    return false;
  }
  platform::Sleep(FileStoreTime);
  return IsStatusOk();
}

bool UvcTransfers::WriteConfigArchive(ByteView archive) const {
  const bool written = WriteFile(CameraCommand::ConfigArchive, "/config.ini.tar.gz", archive);
  platform::Sleep(FileStoreTime);
  return written;
}

std::optional<Bytes> UvcTransfers::ReadWriteFlashStatus() const {
  return GetExtensionUnit(WriteFlashControl, WriteFlashStatusSize);
}

std::optional<CameraCredentials> UvcTransfers::ReadCredentials() const {
  const std::optional<Bytes> block = GetExtensionUnit(CredentialsControl, CredentialsSize);
  if (!block) {
    return std::nullopt;
  }
  ByteReader in(*block);
  return in.U8() == CredentialsPresent ? ParseCredentials(utilities::AsText(in.Rest())) : CameraCredentials{};
}

bool UvcTransfers::WriteCredentials(std::string_view id, std::string_view key) const {
  // The flag is the camera's to set. A space keeps its place.
  ByteWriter block;
  block.Append(" ").Append(IdLabel).Append(id).Append(KeyLabel).Append(key);
  return block.Size() <= CredentialsSize && SetExtensionUnit(CredentialsControl, block.PadTo(CredentialsSize).Take());
}

}  // namespace zelmar::protocol::channel
