#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Protocol/Channel/Facade.h"
#include "support/Peers/WireFrames.h"

namespace zelmar::test {

// A channel facade with a scripted device behind it. Both sides are frames as bytes, without a transport's report id
// or padding; see WireFrames.h for ways to read and make them. Safe to use from any thread.
//
//   auto channel = std::make_shared<ScriptedChannel>("config");
//   channel->AnswerValues([](const WireRequest& request) { return request.isSet ? request.payload : Bytes{42}; });
class ScriptedChannel : public protocol::channel::Facade {
 public:
  // The frames that a request puts up for reading, one for each read.
  using Responder = std::function<std::vector<utilities::Bytes>(const utilities::Bytes& request)>;

  // The value that answers a configuration or tagged request; nothing for silence.
  using ValueResponder = std::function<std::optional<utilities::Bytes>(const WireRequest& request)>;

  enum class Step { Lock, Write, Read };

  explicit ScriptedChannel(std::string name = {},
                           network::transport::ChannelType type = network::transport::ChannelType::Hid,
                           std::uint32_t maxTransferSize = 64);

  // Either replaces the responder. It runs on the writing thread, and may block or call this channel.
  void Answer(Responder responder);
  void AnswerValues(ValueResponder responder);

  // Puts up a frame for reading, whatever has been asked. A read that finds none times out at once.
  void QueueReply(utilities::Bytes frame);

  void RefuseWrites(bool refuse = true);

  // Makes the step throw, each time, until it is given a null exception.
  void ThrowOn(Step step, std::exception_ptr exception);

  // Every frame written so far, the refused ones too.
  std::vector<utilities::Bytes> Requests() const;
  int ReadCount() const { return readCount_; }
  bool IsLocked() const { return locked_; }

  bool Write(const protocol::PacketPtr& packet) override;
  protocol::PacketPtr Read() override;
  void Lock() override;
  void Unlock() override;

 private:
  void ThrowIfScripted(Step step) const;
  std::optional<utilities::Bytes> TakeReply();

  std::mutex exchangeMutex_;
  std::atomic<bool> locked_ = false;
  std::atomic<bool> refuseWrites_ = false;
  std::atomic<int> readCount_ = 0;

  mutable std::mutex mutex_;  // Guards the members below.
  std::shared_ptr<Responder> responder_;
  std::map<Step, std::exception_ptr> exceptions_;
  std::vector<utilities::Bytes> requests_;
  std::deque<utilities::Bytes> replies_;
};

}  // namespace zelmar::test
