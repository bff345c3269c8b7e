#include "support/Peers/FakeBlockReceiver.h"

#include <algorithm>
#include <utility>

#include "Utilities/ByteReader.h"
#include "Utilities/ByteWriter.h"
#include "support/Peers/Queues.h"
#include "support/Peers/WireFrames.h"

namespace zelmar::test {
namespace {

using utilities::ByteReader;
using utilities::Bytes;
using utilities::ByteView;
using utilities::ByteWriter;

constexpr std::uint8_t BlockSection = 0x02;
constexpr std::size_t BlockSize = 0x40000;
constexpr std::size_t FrameSize = 0x100000;

constexpr std::uint8_t TransferIdField = 0x02;
constexpr std::uint8_t BlockIndexField = 0x04;
constexpr std::uint8_t OpenWordField = 0x10;
constexpr std::uint8_t FrameLengthField = 0x20;
constexpr std::uint8_t FlagsField = 0x80;

Bytes Reply(const BlockRequest& request, std::uint8_t verdict, const Bytes& data) {
  ByteWriter section;
  section.U8(verdict | request.streamClass << 5 | request.opcode << 1 | (request.isRead ? 1 : 0)).U8(0);
  return UcpFrame(request.sequence, BlockSection, section.Append(Leb128(data.size())).Append(data).Take());
}

std::uint32_t Field(const BlockRequest& request, std::uint8_t bit, std::uint32_t absent = 0) {
  return request.fields.contains(bit) ? request.fields.at(bit) : absent;
}

}  // namespace

std::optional<BlockRequest> DecodeBlockRequest(ByteView frame) {
  ByteReader header(frame);
  const bool synchronised = header.U16Be() == 0xCC00;
  BlockRequest request{.sequence = header.U8()};
  const std::uint8_t sections = header.Skip(1).U8();
  ByteReader in(header.Take(ReadLeb128(header)));

  const std::uint8_t flags = in.U8();
  request.isRead = (flags & 1) != 0;
  request.opcode = static_cast<BlockRequest::Opcode>(flags >> 1 & 3);
  request.wantsReply = (flags & 8) != 0;
  request.streamClass = flags >> 5 & 3;
  const std::uint8_t mask = in.U8();
  const std::size_t length = ReadLeb128(in);
  for (unsigned bit = 1; bit <= mask; bit <<= 1) {
    if ((mask & bit) != 0) {
      request.fields[bit] = bit == OpenWordField || bit == FrameLengthField ? in.U32Be() : in.U16Be();
    }
  }
  request.data = utilities::ToBytes(in.Take(length));
  request.route = utilities::ToBytes(in.Rest());
  return synchronised && (sections & 3) == BlockSection && in.Ok() ? std::optional(std::move(request)) : std::nullopt;
}

Bytes BlockReply(const BlockRequest& request, const Bytes& data) { return Reply(request, 0x90, data); }

Bytes BlockRefusal(const BlockRequest& request) { return Reply(request, 0x98, {}); }

void FakeBlockReceiver::OnRequest(Hook hook) {
  const std::lock_guard lock(mutex_);
  hook_ = std::move(hook);
}

std::optional<FakeBlockReceiver::Frames> FakeBlockReceiver::Answer(ByteView frame) {
  const std::optional<BlockRequest> request = DecodeBlockRequest(frame);
  if (!request) {
    return std::nullopt;
  }
  std::unique_lock lock(mutex_);
  requests_.push_back(*request);
  const Hook hook = hook_;
  lock.unlock();
  if (auto frames = hook ? hook(*request) : std::nullopt) {
    return frames;
  }
  lock.lock();
  const bool accepted = Accept(*request);
  return request->wantsReply ? Frames{accepted ? BlockReply(*request) : BlockRefusal(*request)} : Frames{};
}

std::vector<BlockRequest> FakeBlockReceiver::Requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

std::optional<Bytes> FakeBlockReceiver::Get(std::uint16_t fileId) const {
  const std::lock_guard lock(mutex_);
  return files_.contains(fileId) ? std::optional(files_.at(fileId)) : std::nullopt;
}

bool FakeBlockReceiver::Receive(const Bytes& report) {
  const std::optional<Frames> frames = Answer(report);
  const std::lock_guard lock(mutex_);
  for (const Bytes& frame : frames.value_or(Frames{})) {
    reports_.push_back(frame);
  }
  return frames.has_value();
}

std::optional<Bytes> FakeBlockReceiver::Send(std::uint8_t /*reportId*/) {
  const std::lock_guard lock(mutex_);
  return TakeNext(reports_);
}

bool FakeBlockReceiver::Accept(const BlockRequest& request) {
  if (request.opcode == BlockRequest::Abort) {
    transfer_.reset();
    return true;
  }
  if (request.opcode == BlockRequest::Init && request.fields.contains(FrameLengthField)) {
    return Begin(request);
  }
  if (!transfer_ || Field(request, TransferIdField) != transfer_->id) {
    return false;
  }
  Bytes& contents = transfer_->contents;
  if (request.opcode == BlockRequest::Xfer) {
    contents.insert(contents.end(), request.data.begin(), request.data.end());
    return !request.data.empty() && contents.size() <= transfer_->blockEnd;
  }
  if (contents.size() != transfer_->blockEnd) {
    return false;
  }
  return request.opcode == BlockRequest::Init ? OpenBlock(request) : CloseFrame(request);
}

// A transfer that was left open stands in the way until it is aborted.
bool FakeBlockReceiver::Begin(const BlockRequest& request) {
  const std::size_t length = ByteReader(request.data).U32Le();
  if (transfer_ || request.isRead || Field(request, FrameLengthField) != std::min(length, FrameSize)) {
    return false;
  }
  transfer_ = {.id = Field(request, TransferIdField),
               .fileId = static_cast<std::uint16_t>(Field(request, OpenWordField, 0xFFFF)),
               .length = length,
               .blockEnd = std::min(length, BlockSize)};
  return true;
}

bool FakeBlockReceiver::OpenBlock(const BlockRequest& request) {
  const std::size_t offset = transfer_->blockEnd;
  transfer_->blockEnd = std::min(transfer_->length, offset + BlockSize);
  if (std::exchange(transfer_->frameOpen, true)) {
    return offset % FrameSize != 0 && Field(request, BlockIndexField) == offset % FrameSize / BlockSize;
  }
  return ByteReader(request.data).U16Le() == offset / FrameSize;
}

bool FakeBlockReceiver::CloseFrame(const BlockRequest& request) {
  constexpr std::uint32_t LastFlag = 0x10;
  const bool whole = transfer_->blockEnd == transfer_->length;
  if (whole != ((Field(request, FlagsField) & LastFlag) != 0)) {
    return false;
  }
  if (!whole) {
    transfer_->frameOpen = false;
    return transfer_->blockEnd % FrameSize == 0;
  }
  files_[transfer_->fileId] = std::move(transfer_->contents);
  transfer_.reset();
  return true;
}

}  // namespace zelmar::test
