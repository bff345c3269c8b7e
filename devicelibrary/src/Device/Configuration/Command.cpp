/*
 * Turns a constant Property and the caller's arguments into one command that can be sent. The
 * constructor copies the property's facts, lets its hooks adjust them, validates and encodes;
 * Execute then runs the property's own routine or Transact, which writes the request and reads
 * until a reply is accepted or the attempts run out. The channel decides whether the request
 * becomes a UniConnect or a configuration packet. Sub commands take their sequence number from the
 * command that starts them.
 */
#include "Device/Configuration/Command.h"

#include <algorithm>
#include <chrono>

#include "Device/Command/Sequence.h"
#include "Protocol/Packet/ConfigurationPacket.h"
#include "Protocol/Packet/UniConnectPacket.h"

namespace zelmar::device::configuration {
namespace {

using command::MakeResponse;
using command::Refuse;
using command::TraceContextCmd;
using protocol::GetSet;

constexpr std::uint8_t HostAddress = 1;
// Counts the first read too. The request itself is written once and is not sent again between
// reads.
constexpr std::uint32_t MaxReads = 5;
constexpr std::chrono::seconds LongestDoubledDelay{1};

// A probe wins over everything else, and a GetOnly property stays a get even when values are
// given, since these then only qualify what is read.
GetSet InitialOp(const Property& property, const command::CommandArgs& args) {
  if (args.probe) {
    return GetSet::MetadataOnly;
  }
  return args.values.empty() || property.op == OpRule::GetOnly ? GetSet::Get : GetSet::Set;
}

// A device that leaves either half of its API version at 0 has not said what it supports.
bool IsApiTooOld(std::uint32_t apiCompatVersion, std::uint8_t required) {
  const std::uint32_t low = apiCompatVersion & 0xFFFF;
  const std::uint32_t high = apiCompatVersion >> 16;
  return low != 0 && high != 0 && required > low;
}

}  // namespace

// The order matters. A prepare hook overrides what CopyFacts filled in, such as access, ids or the
// wrap target; Validate must judge the result, and some encoders read the adjusted access. A probe
// is never encoded, so its payload gets nothing from the encoder.
Command::Command(const Property& property, std::size_t index, command::CommandArgs args)
    : command::Command(std::move(args)), property_(property), index_(index), sequence_(Args().sequence) {
  CopyFacts();
  if (property.prepare != nullptr) {
    property.prepare(*this);
  }
  if (property.sentOnce && IsSet()) {
    resendable = false;
  }
  if (property.validated) {
    Validate();
  }
  if (!Args().probe && (property.values == ValuePolicy::Always || !Values().empty())) {
    property.encode(*this);
  }
}

void Command::CopyFacts() {
  // A property without a name stands for a family, and the index picks the member's name; it must
  // lie within the family's list.
  name = property_.name.empty() ? std::data(property_.family)[index_] : property_.name;
  access = property_.access;
  range = property_.range;
  NameValues(property_.texts);
  minUcpApiVersion = property_.minUcpApiVersion;
  hidden = property_.hidden;
  getSet = InitialOp(property_, Args());
  if (property_.routed) {
    SetUcpRoute(/*toOtherChip=*/false);
  }

  // The first row that matches both product and build type wins, so a narrower row has to stand
  // before a wider one. Without a match, ids and support keep their initial values.
  const auto* row = std::ranges::find_if(property_.products, [this](const ProductRow& candidate) {
    return candidate.products.Contains(Product()) && candidate.builds.Contains(DeviceInfo().buildType);
  });
  if (row != property_.products.end()) {
    ids = row->ids;
    support = {row->products, row->builds, row->versions, property_.transports};
  }
}

void Command::SetStringValue(const std::string& value) {
  if (property_.encodeText != nullptr) {
    property_.encodeText(*this, value);
  } else {
    command::Command::SetStringValue(value);
  }
}

// MetadataOnly is neither a get nor a set, so a probe passes both access checks whatever the
// access is.
void Command::Validate() const {
  command::Command::Validate();
  if (access == ReadOnly && (getSet == GetSet::Set || getSet == GetSet::SetNoReply)) {
    Refuse("this command is read only.");
  }
  if (access == WriteOnly && (getSet == GetSet::Get || getSet == GetSet::GetNoReply)) {
    Refuse("this command is write only.");
  }
  if (IsApiTooOld(DeviceInfo().apiCompatVersion, minUcpApiVersion)) {
    Refuse("the device's UCP API version is not compatible with this command.");
  }
}

ResponsePtr Command::Execute() { return property_.execute != nullptr ? property_.execute(*this) : Transact(); }

// Failures come back as responses: an oversized UniConnect payload is turned down before anything
// is built, and an exception thrown from there on, even by a decoder, is reported as
// ErrorTransport.
ResponsePtr Command::Transact() {
  if (IsOnUcp() && payload.Size() > protocol::uni_connect::MaxTaggedPayloadSize(wrapTarget)) {
    return MakeResponse("ErrorPacketSize");
  }
  try {
    const protocol::PacketPtr request = BuildRequest();
    // Held across the write and all reads, so the whole exchange, with its pauses, counts as one
    // use of the channel. The sending hook also runs under it.
    const protocol::channel::ExchangeLock lock(Channel());
    Tracing().flags += TraceContextCmd::ExchangeStarted;
    if (property_.sending != nullptr) {
      property_.sending(*this);
    }
    return Channel().Write(request) ? ReadReply(*request) : MakeResponse("ErrorTransport");
  } catch (...) {
    return MakeResponse("ErrorTransport");
  }
}

// Reports the first failure, not the last, when no read succeeds. The pause doubles after each
// failed read until it has reached a second: starting at 100 ms the five reads wait 100, 200, 400,
// 800 and 1600 ms. GetOnly properties read without waiting.
ResponsePtr Command::ReadReply(const protocol::Packet& request) {
  ResponsePtr firstFailure;
  std::chrono::milliseconds delay = property_.firstRetryDelay;
  for (std::uint32_t readsLeft = MaxReads; readsLeft > 0; --readsLeft) {
    if (property_.op != OpRule::GetOnly) {
      Pause(delay);
    }
    Tracing().readsLeft = readsLeft;
    Tracing().flags += TraceContextCmd::Reading;

    protocol::ReplyResult result = request.ParseReply(Channel().Read());
    if (result.ok) {
      ResponsePtr response = MakeResponse("Success");
      response->payload = std::move(result.value);
      DecodeResponse(*response);
      return response;
    }
    if (firstFailure == nullptr) {
      firstFailure = command::MakeFailureResponse(result.statusName, result.message);
    }
    // A failure that is not marked for retry is final, and a shutdown must not be held up by the
    // remaining pauses.
    if (!result.retry || IsShuttingDown()) {
      break;
    }
    if (delay < LongestDoubledDelay) {
      delay *= 2;
    }
  }
  return firstFailure;
}

bool Command::IsOnUcp() const { return Channel().GetName() == protocol::channel::names::UniConnect; }

// Configuration packets do not simply take over getSet. ByValues judges by the caller's values,
// which matters when a get carries a payload; the remaining properties are judged by the payload
// itself.
GetSet Command::ConfigurationPacketOp() const {
  // A simulated device would store the payload of a get that went out as a set.
  const bool simulatedGet = getSet == GetSet::Get && Transport() == network::transport::ChannelType::File;
  if (simulatedGet || property_.op == OpRule::GetOnly) {
    return GetSet::Get;
  }
  if (property_.op == OpRule::ByValues) {
    return Values().empty() ? GetSet::Get : GetSet::Set;
  }
  return protocol::GetSetFor(payload.View());
}

protocol::PacketPtr Command::BuildRequest() const {
  protocol::Message message{.category = ids.category,
                            .function = ids.function,
                            .getSet = getSet,
                            .payload = utilities::ToBytes(payload.View()),
                            .name = name,
                            .valueTexts = valueTexts};
  if (IsOnUcp()) {
    using namespace protocol::uni_connect;
    return std::make_shared<Packet>(Header{.version = Args().header, .sequence = sequence_}, std::move(message),
                                    Delivery{.route = ucpRoute, .wrapTarget = wrapTarget});
  }
  using namespace protocol::configuration;
  // Has to happen before the message is moved into the packet. The UniConnect branch above keeps
  // getSet as it stands.
  message.getSet = ConfigurationPacketOp();
  return std::make_shared<Packet>(
      Header{.version = Args().header, .sequence = sequence_, .source = HostAddress, .destination = ids.destination},
      std::move(message));
}

// Copies this command's arguments, then replaces the values, passes on the current sequence number
// and drops the reply text. The constructor can refuse the values, so it sits inside the try
// block; the refusal carries this command's name, not that of the sub command.
ResponsePtr Command::RunSubCommand(const Property& property, std::vector<int> values, std::size_t index) const {
  command::CommandArgs args = Args();
  args.sequence = sequence_;
  args.replyText = nullptr;
  args.values = std::move(values);
  try {
    return Command(property, index, std::move(args)).Execute();
  } catch (...) {
    return command::MakeRefusalResponse(name);
  }
}

// The two protocols number their packets from separate sequences, so the channel decides which one
// gives the successor. Sub commands started afterwards use the new number.
void Command::AdvanceSequence() {
  sequence_ = (IsOnUcp() ? command::UcpSequences : command::ConfigSequences).After(sequence_);
}

}  // namespace zelmar::device::configuration
