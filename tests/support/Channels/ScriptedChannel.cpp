#include "support/Channels/ScriptedChannel.h"

#include <memory>
#include <utility>

#include "Utilities/ByteWriter.h"
#include "support/Channels/FakeTransport.h"
#include "support/Peers/Queues.h"

namespace zelmar::test {
namespace {

using protocol::channel::Role;
using utilities::Bytes;
using utilities::ByteWriter;

constexpr std::size_t ReportSize = 64;

// What a transport hands over when the device says nothing: no datagram for UCP, else an untouched HID report.
Bytes Silence(Role role) {
  return role == Role::UniConnect ? Bytes{} : ByteWriter().U8(ReportIdsOf(role).read).PadTo(ReportSize).Take();
}

Bytes AsReport(Role role, const Bytes& frame) {
  const bool followsReportId = role == Role::Config || role == Role::FileTransfer;
  return followsReportId ? ByteWriter().U8(ReportIdsOf(role).read).Append(frame).Take() : frame;
}

}  // namespace

ScriptedChannel::ScriptedChannel(std::string name, network::transport::ChannelType type, std::uint32_t maxTransferSize)
    : Facade(std::make_shared<FakeTransport>(type, maxTransferSize)) {
  SetName(std::move(name));
}

void ScriptedChannel::Answer(Responder responder) {
  const std::lock_guard lock(mutex_);
  responder_ = std::make_shared<Responder>(std::move(responder));
}

void ScriptedChannel::AnswerValues(ValueResponder responder) {
  Answer([responder = std::move(responder)](const Bytes& frame) {
    const auto request = DecodeRequest(frame);
    const auto value = request ? responder(*request) : std::nullopt;
    return value ? std::vector<Bytes>{ValueReply(*request, *value)} : std::vector<Bytes>{};
  });
}

void ScriptedChannel::QueueReply(Bytes frame) {
  const std::lock_guard lock(mutex_);
  replies_.push_back(std::move(frame));
}

void ScriptedChannel::RefuseWrites(bool refuse) { refuseWrites_ = refuse; }

void ScriptedChannel::ThrowOn(Step step, std::exception_ptr exception) {
  const std::lock_guard lock(mutex_);
  exceptions_[step] = std::move(exception);
}

std::vector<Bytes> ScriptedChannel::Requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

bool ScriptedChannel::Write(const protocol::PacketPtr& packet) {
  std::shared_ptr<Responder> responder;
  {
    const std::lock_guard lock(mutex_);
    requests_.push_back(packet->frame);
    responder = responder_;
  }
  ThrowIfScripted(Step::Write);
  if (refuseWrites_) {
    return false;
  }
  if (responder && *responder) {
    for (Bytes& reply : (*responder)(packet->frame)) {
      QueueReply(std::move(reply));
    }
  }
  return true;
}

protocol::PacketPtr ScriptedChannel::Read() {
  ++readCount_;
  ThrowIfScripted(Step::Read);
  const Role role = NameContains(protocol::channel::names::Loopback) ? Role::FirmwareLoad : GetRole();
  const auto frame = TakeReply();
  return MakeReply(role, frame ? AsReport(role, *frame) : Silence(role));
}

void ScriptedChannel::Lock() {
  ThrowIfScripted(Step::Lock);
  exchangeMutex_.lock();
  locked_ = true;
}

void ScriptedChannel::Unlock() {
  locked_ = false;
  exchangeMutex_.unlock();
}

void ScriptedChannel::ThrowIfScripted(Step step) const {
  const std::lock_guard lock(mutex_);
  if (const auto found = exceptions_.find(step); found != exceptions_.end() && found->second) {
    std::rethrow_exception(found->second);
  }
}

std::optional<Bytes> ScriptedChannel::TakeReply() {
  const std::lock_guard lock(mutex_);
  return TakeNext(replies_);
}

}  // namespace zelmar::test
