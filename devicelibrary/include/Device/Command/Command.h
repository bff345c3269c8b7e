#pragma once

#include <any>
#include <cstdint>
#include <future>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Device/Command/CommandDescriptor.h"
#include "Device/Command/Refusal.h"
#include "Device/Command/Response.h"
#include "Device/Command/Support.h"
#include "Device/Command/TraceContextCmd.h"
#include "Protocol/Channel/Facade.h"
#include "Protocol/Packet/RoutingHeader.h"
#include "Utilities/ByteWriter.h"
#include "Utilities/Signal.h"

namespace zelmar::device::command {

// Where a command whose answer may arrive later, as a pushed event, delivers its text.
using ReplyText = std::shared_ptr<std::promise<std::string>>;

struct CommandArgs {
  bool IsShuttingDown() const { return shutdown != nullptr && shutdown->IsRaised(); }

  std::shared_ptr<const firmware::Firmware> firmware;
  std::shared_ptr<protocol::channel::Facade> channel;
  std::shared_ptr<const utilities::Signal> shutdown;  // The agent's. May be null.
  std::uint8_t header = 0;                            // The protocol version of the request.
  std::uint8_t sequence = 0;
  bool probe = false;  // The command is made only to be looked at, and sends nothing.
  ReplyText replyText;
  std::vector<int> values;  // The caller's. None for a plain read.
  std::any parameters;      // What a family of file or stream commands needs besides, in a record of its own.
};

// The record that a file or stream command needs. A request without it, such as a property's, is refused.
template <typename Record>
const Record& ParametersOf(const CommandArgs& args) {
  const auto* record = std::any_cast<Record>(&args.parameters);
  if (record == nullptr) {
    Refuse("this command is not a property.");
  }
  return *record;
}

enum class Access : std::uint8_t { None, ReadOnly, WriteOnly, ReadWrite };

constexpr bool IsReadable(Access access) { return access == Access::ReadOnly || access == Access::ReadWrite; }
constexpr bool IsWritable(Access access) { return access == Access::WriteOnly || access == Access::ReadWrite; }

// The values that a command accepts. The step is a hint for user interfaces, and is not enforced.
struct Range {
  constexpr bool Contains(std::int64_t value) const { return min <= value && value <= max; }

  std::int64_t min = 0;
  std::int64_t max = 0;
  std::int64_t step = 1;
};

inline constexpr Range NoRange{0, 0, 0};

// The name that a declaration gives to one of its byte values.
struct ValueText {
  std::uint8_t value;
  const char* text;
};

// One request to a device. It is made on the caller's thread, where it refuses by throwing what the device does not
// support, and is then executed at most once, on its agent's worker.
class Command {
 public:
  virtual ~Command();

  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;

  // Runs the exchange on the calling thread. The response is never null.
  virtual ResponsePtr Execute() = 0;

  // Fills in the value of a successful response from its payload.
  virtual void DecodeResponse(Response& /*response*/) {}

  // Refuses a device outside `support`.
  virtual void Validate() const;

  // Appends one byte: a value within the range, or one that has a name.
  void SetValue(int value);

  // As SetValue, for a list that must hold exactly one value.
  void SetValues(const std::vector<int>& values);

  // Replaces the payload by the eight bytes of a value within the range, least significant first.
  void SetLongValue(std::int64_t value);

  // Refuses, unless the command has a text form of its value.
  virtual void SetStringValue(const std::string& value);

  // Routes the request through the hub: to its components, to its other chip, or to one component.
  void SetUcpRoute(bool toOtherChip);
  void SetUcpRouteToComponent(std::uint8_t component, bool toOtherChip);

  const CommandArgs& Args() const { return args_; }
  const std::vector<int>& Values() const { return args_.values; }
  const firmware::Firmware& DeviceInfo() const { return *args_.firmware; }
  ProductType Product() const { return args_.firmware->productType; }
  protocol::channel::Facade& Channel() const { return *args_.channel; }
  network::transport::ChannelType Transport() const { return args_.channel->GetTransportType(); }
  TraceContextCmd& Tracing() const { return *traceContext_; }

  // Sets `response` to the integer `byte`, with its name if it has one.
  void DecodeNamedByte(Response& response, std::uint8_t byte) const;

  // Shutdown cuts a long pause short. A command that has begun is otherwise left to finish its steps.
  void Pause(platform::Duration pause) const;
  bool IsShuttingDown() const { return args_.IsShuttingDown(); }

  // Filled in by the command's declaration.
  std::string name;
  Access access = Access::None;
  Range range = NoRange;
  ValueTexts valueTexts;
  Support support;
  protocol::uni_connect::RoutingHeader ucpRoute;
  utilities::ByteWriter payload;
  bool resendable = true;  // False where a second send would act again, as a step or a toggle does.

 protected:
  // Throws MissingChannel when `args` lacks the firmware record or the channel.
  explicit Command(CommandArgs args);

  void NameValues(std::span<const ValueText> texts);

 private:
  void RequireWritable() const;

  const CommandArgs args_;
  const std::shared_ptr<TraceContextCmd> traceContext_ = std::make_shared<TraceContextCmd>();
};

// Thrown, as a plain integer, where a channel is needed and there is none.
inline constexpr int MissingChannel = protocol::channel::UnservedChannel;

}  // namespace zelmar::device::command
