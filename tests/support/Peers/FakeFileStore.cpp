#include "support/Peers/FakeFileStore.h"

#include <algorithm>
#include <utility>

#include "Utilities/ByteReader.h"
#include "Utilities/ByteWriter.h"
#include "support/Peers/Queues.h"

namespace zelmar::test {
namespace {

using utilities::Bytes;
using utilities::ByteWriter;

constexpr std::uint8_t ReportId = 0x6C;
constexpr std::size_t MaxData = 56;

enum Operation : std::uint8_t { Data, Request, Status, TransferStatus };

enum StatusByte : std::uint8_t {
  OpenForWrite = 1,
  OpenForRead = 2,
  CannotOpen = 3,
  BlockAccepted = 6,
  BlockRefused = 7,
  Closed = 8,
  Deleted = 14,
  NothingToDelete = 15,
  Idle = 0x80,
  InProgress = 0x81,
  NotReady = 0xFF,
};

const std::map<std::uint16_t, std::string> StepNames{{0x0100, "open-write"}, {0x0200, "open-read"}, {0x0400, "block"},
                                                     {0x0500, "close"},      {0x0700, "delete"},    {0x0800, "cancel"}};

ByteWriter Reply(Operation operation, std::uint16_t argument, std::uint16_t fileId) {
  return ByteWriter().U8(ReportId).U8(operation).U16Be(argument).U16Be(fileId).U8(0);
}

}  // namespace

void FakeFileStore::OnStep(Hook hook) {
  const std::lock_guard lock(mutex_);
  hook_ = std::move(hook);
}

void FakeFileStore::Put(std::uint16_t fileId, Bytes contents) {
  const std::lock_guard lock(mutex_);
  files_[fileId] = std::move(contents);
}

std::optional<Bytes> FakeFileStore::Get(std::uint16_t fileId) const {
  const std::lock_guard lock(mutex_);
  return files_.contains(fileId) ? std::optional(files_.at(fileId)) : std::nullopt;
}

std::vector<std::string> FakeFileStore::Steps() const {
  const std::lock_guard lock(mutex_);
  return steps_;
}

bool FakeFileStore::Receive(const Bytes& report) {
  utilities::ByteReader in(report);
  const std::uint8_t operation = in.Skip(1).U8();
  const std::uint16_t argument = in.U16Be();
  const std::uint16_t fileId = in.U16Be();
  const std::uint8_t index = in.U8();
  const utilities::ByteView data = in.Take(in.U8());

  if (operation == Request) {
    RunStep(StepNames.at(argument), fileId);
    return true;
  }
  if (operation == TransferStatus && argument == 0) {
    RunStep("transfer-status", fileId);
    return true;
  }

  const std::lock_guard lock(mutex_);
  if (operation == Data) {
    const bool inOrder = index == static_cast<std::uint8_t>(block_.size() / MaxData);
    block_.insert(block_.end(), data.begin(), data.end());
    return in.Ok() && inOrder;
  }
  // A transfer status stands in the length byte, and any other follows a length of 0.
  answer_ = operation == Status ? Reply(Status, 0, fileId).U8(0).U8(status_).Take()
                                : Reply(TransferStatus, 0, 0).U8(status_).Take();
  return true;
}

std::optional<Bytes> FakeFileStore::Send(std::uint8_t /*reportId*/) {
  const std::lock_guard lock(mutex_);
  return answer_ ? std::exchange(answer_, std::nullopt) : TakeNext(outgoing_);
}

void FakeFileStore::RunStep(const std::string& step, std::uint16_t fileId) {
  std::unique_lock lock(mutex_);
  steps_.push_back(step);
  const auto count = static_cast<int>(std::ranges::count(steps_, step));
  const Hook hook = hook_;
  lock.unlock();
  std::optional<std::uint8_t> forced;
  if (hook) {
    forced = hook(step, count);
  }
  lock.lock();

  if (forced == NotReady) {
    AcceptBlock();
  }
  status_ = forced ? *forced : Perform(step, fileId);
  block_.clear();
}

std::uint8_t FakeFileStore::Perform(const std::string& step, std::uint16_t fileId) {
  if (step == "open-write") {
    written_.emplace();
    return OpenForWrite;
  }
  if (step == "open-read") {
    QueueContents(fileId);
    return outgoing_.empty() ? CannotOpen : OpenForRead;
  }
  if (step == "block") {
    AcceptBlock();
    return written_ ? BlockAccepted : BlockRefused;
  }
  if (step == "delete") {
    return files_.erase(fileId) != 0 ? Deleted : NothingToDelete;
  }
  if (step == "transfer-status") {
    return written_ || !outgoing_.empty() ? InProgress : Idle;
  }
  if (step == "close" && written_) {
    files_[fileId] = *written_;
  }
  written_.reset();
  outgoing_.clear();
  return Closed;
}

// The last reply is short, or empty. What lies beyond its data is not zeroed.
void FakeFileStore::QueueContents(std::uint16_t fileId) {
  outgoing_.clear();
  if (!files_.contains(fileId)) {
    return;
  }
  utilities::ByteReader contents(files_.at(fileId));
  for (std::size_t length = MaxData; length == MaxData;) {
    length = std::min(MaxData, contents.Remaining());
    ByteWriter reply = Reply(Data, 0x0100, fileId);
    outgoing_.push_back(reply.U8(length).Append(contents.Take(length)).Append(Bytes(MaxData - length, '?')).Take());
  }
}

void FakeFileStore::AcceptBlock() {
  if (written_) {
    written_->insert(written_->end(), block_.begin(), block_.end());
  }
}

}  // namespace zelmar::test
