#include "support/Peers/FakeFlash.h"

#include <utility>

#include "Utilities/Format.h"

namespace zelmar::test {
namespace {

using utilities::Bytes;
using utilities::ByteView;

// The report id and seven bytes.
constexpr std::size_t HeaderSize = 8;
constexpr std::size_t ReportSize = 64;

unsigned NumberOf(const Bytes& report) { return report[4] + 256U * report[5]; }

}  // namespace

void FakeFlash::OnCommand(Hook hook) {
  const std::lock_guard lock(mutex_);
  hook_ = std::move(hook);
}

void FakeFlash::Answer(Opcode opcode, Bytes report) {
  const std::lock_guard lock(mutex_);
  answers_[opcode] = std::move(report);
}

std::vector<std::string> FakeFlash::Requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

Bytes FakeFlash::Contents() const {
  const std::lock_guard lock(mutex_);
  Bytes contents;
  for (const auto& [number, block] : blocks_) {
    contents.insert(contents.end(), block.begin(), block.end());
  }
  return contents;
}

int FakeFlash::StatusReads() const {
  const std::lock_guard lock(mutex_);
  return statusReads_;
}

bool FakeFlash::Receive(const Bytes& report) {
  if (report.size() != ReportSize) {
    return false;
  }
  if (report[1] == 0) {
    return ReceiveData(report);
  }
  if (!utilities::AllZero(ByteView(report).subspan(HeaderSize))) {
    return false;
  }
  const Hook hook = Perform(report);
  return !hook || hook(Opcode{report[2]});
}

std::optional<Bytes> FakeFlash::Send(std::uint8_t /*reportId*/) {
  const std::lock_guard lock(mutex_);
  ++statusReads_;
  const Bytes& report = answers_[lastCommand_];
  return report.empty() ? std::nullopt : std::optional(report);
}

bool FakeFlash::ReceiveData(const Bytes& report) {
  const std::lock_guard lock(mutex_);
  const std::size_t length = report[6];
  const ByteView data = ByteView(report).subspan(HeaderSize);
  if (report[2] != 0 || report[3] != 0 || NumberOf(report) != packets_ || length > data.size() || report[7] != 0 ||
      !utilities::AllZero(data.subspan(length))) {
    return false;
  }
  buffer_.insert(buffer_.end(), data.data(), data.data() + length);
  if (packets_++ == 0) {
    requests_.emplace_back();
  }
  requests_.back() = "data " + std::to_string(packets_);
  return true;
}

FakeFlash::Hook FakeFlash::Perform(const Bytes& report) {
  const std::lock_guard lock(mutex_);
  requests_.push_back(utilities::ToHex(ByteView(report).subspan(1, HeaderSize - 1), " "));
  lastCommand_ = Opcode{report[2]};
  if (lastCommand_ == WriteBlock) {
    blocks_[NumberOf(report)] = buffer_;
  }
  buffer_.clear();
  packets_ = 0;
  return hook_;
}

}  // namespace zelmar::test
