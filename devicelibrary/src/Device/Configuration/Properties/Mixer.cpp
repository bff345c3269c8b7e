// The hub's mixer engine. Callers speak JSON; the hub speaks protocol buffers.

#include "Device/Configuration/Mixer.h"

#include <future>
#include <mutex>
#include <optional>

#include "Device/Configuration/Properties/Families.h"
#include "Platform/Immortal.h"
#include "Protocol/Packet/MixerMessages.h"

namespace zelmar::device::configuration {
namespace {

using command::ReplyText;

// Filled on the caller's thread, and emptied on an agent's worker or by a reader of pushed events.
class PendingReplySlot {
 public:
  static PendingReplySlot& Instance() {
    static platform::Immortal<PendingReplySlot> slot;
    return *slot;
  }

  void Fill(ReplyText reply) {
    const std::lock_guard lock(mutex_);
    reply_ = std::move(reply);
  }

  void Withdraw(const ReplyText& reply) {
    const std::lock_guard lock(mutex_);
    if (reply_ == reply) {
      reply_ = nullptr;
    }
  }

  bool IsEmpty() const {
    const std::lock_guard lock(mutex_);
    return reply_ == nullptr;
  }

  // Returns whether anyone was waiting.
  bool Deliver(const std::string& json) {
    const std::lock_guard lock(mutex_);
    const ReplyText reply = std::exchange(reply_, nullptr);
    if (reply == nullptr) {
      return false;
    }
    try {
      reply->set_value(json);
    } catch (const std::future_error&) {
      // The request was sent again after its answer had come. The first answer stands.
    }
    return true;
  }

 private:
  mutable std::mutex mutex_;  // Guards reply_.
  ReplyText reply_;
};

// The values are the characters of a JSON text.
void EncodeRequest(Command& command) {
  constexpr std::string_view Usage = "this function requires a json string as its argument. ";
  const auto request = protocol::MixerCfgJsonToProtobuf(ValuesAsText(RequireValues(command, 2, Usage)));
  if (!request) {
    Refuse(Usage);
  }
  command.payload.Append(*request);
}

// Only now, for an answer that came before the request went out belongs to an older one. One that comes after it
// cannot be told apart: answers name no request.
void AwaitAnswer(const Command& command) {
  if (command.Args().replyText != nullptr) {
    PendingReplySlot::Instance().Fill(command.Args().replyText);
  }
}

void DecodeAnswer(const Command&, Response& response) {
  constexpr char NoAnswer[] = "{}";
  PendingReplySlot& slot = PendingReplySlot::Instance();
  if (response.payload.empty()) {
    // Only an acknowledgement: the answer is yet to be pushed.
    response.SetText(NoAnswer);
    response.pushEvent = slot.IsEmpty();
    return;
  }
  const std::optional<std::string> json = protocol::MixerCfgResponseProtobufToJson(response.payload);
  response.SetText(json ? "MixerCfgResponse: " + *json : NoAnswer);
  response.pushEvent = !slot.Deliver(json.value_or(""));
}

constexpr Property MixerCfg{
    .name = "mixer_cfg",
    .access = WriteOnly,
    .products = {{VexaHub, {2, 12, 7}, Since(1, 5, 0)}},
    .minUcpApiVersion = 2,
    .hidden = true,
    .pushCapable = true,
    .encode = EncodeRequest,
    .decode = DecodeAnswer,
    .sending = AwaitAnswer,
};

}  // namespace

void WithdrawMixerReply(const ReplyText& reply) { PendingReplySlot::Instance().Withdraw(reply); }

void RegisterMixer(command::CommandRegistry& registry) { Register(registry, {&MixerCfg}); }

}  // namespace zelmar::device::configuration
