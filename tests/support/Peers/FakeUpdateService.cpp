#include "support/Peers/FakeUpdateService.h"

#include <utility>

#include "Utilities/Format.h"
#include "support/Hex.h"
#include "support/Peers/Queues.h"

namespace zelmar::test {

using utilities::Bytes;

void FakeUpdateService::Install(FakeVexaHub& hub) {
  hub.Intercept([this](utilities::ByteView datagram) { return files_.Answer(datagram); });
  hub.Handle(0, 10, [this](const WireRequest& request) { return FakeVexaHub::Datagrams{Act(request)}; });
  hub.Handle(0, 11, [this](const WireRequest& request) { return FakeVexaHub::Datagrams{Report(request)}; });
  hub.Handle(1, 1, [this](const WireRequest& request) { return FakeVexaHub::Datagrams{Reset(request)}; });
}

void FakeUpdateService::Follow(const Script& script) {
  const std::lock_guard lock(mutex_);
  statuses_.assign(script.begin(), script.end());
}

void FakeUpdateService::FollowOnceStarted(Script script) {
  const std::lock_guard lock(mutex_);
  onceStarted_ = std::move(script);
}

std::vector<std::string> FakeUpdateService::Commands() const {
  const std::lock_guard lock(mutex_);
  return commands_;
}

Bytes FakeUpdateService::Act(const WireRequest& request) {
  constexpr std::uint8_t StartParse = 3;
  const std::lock_guard lock(mutex_);
  commands_.push_back("zfwup " + utilities::ToHex(request.payload, " "));
  if (request.payload.at(0) == StartParse) {
    statuses_.assign(onceStarted_.begin(), onceStarted_.end());
  }
  return ValueReply(request, {});
}

Bytes FakeUpdateService::Report(const WireRequest& request) {
  constexpr std::uint8_t Refusal = 9;
  const std::lock_guard lock(mutex_);
  const Bytes status = Hex(NextOrLast(statuses_));
  return status.empty() ? ErrorReply(request, Refusal) : ValueReply(request, status);
}

Bytes FakeUpdateService::Reset(const WireRequest& request) {
  const std::lock_guard lock(mutex_);
  commands_.emplace_back("power_reset");
  statuses_ = {Idle};
  return ValueReply(request, {});
}

}  // namespace zelmar::test
