#include "Device/Configuration/Agent.h"

#include <chrono>
#include <utility>

#include "Device/Configuration/Command.h"

namespace zelmar::device::configuration {
namespace {

using command::CommandArgs;
using command::MakeResponse;
namespace names = protocol::channel::names;

constexpr std::chrono::milliseconds RoomChangeTime{4500};

// A property that may be written only while another has a certain value.
struct CommandContextRule {
  std::string_view guardedName;
  std::string_view dependentName;
  std::int32_t requiredValue;
};

constexpr CommandContextRule ContextRule{"presentation_mode", "presentation_mode_enabled_state", 1};

// A bar is silent while it takes on new room dimensions, and must be left alone until it has.
bool IsChangingRoom(std::string_view name, const Response& response) {
  return name == "room_dimensions" && response.code == command::StatusCode("ErrorVoidReply");
}

bool IsAccepted(std::string_view name, const Response& response) {
  return response.Ok() || IsChangingRoom(name, response);
}

// The configuration command of that name, or null when it is of another kind or refuses the device.
std::unique_ptr<Command> Probe(const command::CommandRegistry& registry, std::string_view name,
                               const CommandArgs& args) {
  try {
    std::unique_ptr<command::Command> made = registry.Create(name, args);
    if (dynamic_cast<Command*>(made.get()) != nullptr) {
      return std::unique_ptr<Command>(static_cast<Command*>(made.release()));
    }
  } catch (const std::exception&) {
    // Refusing is how a command says that the device lacks it.
  }
  return nullptr;
}

command::CommandDescriptor Describe(const std::string& name, const Command& probe) {
  const bool writable = IsWritable(probe.access);
  const command::Range range = writable ? probe.range : NoRange;
  return {.name = name,
          .min = static_cast<std::int32_t>(range.min),
          .max = static_cast<std::int32_t>(range.max),
          .step = static_cast<std::int32_t>(range.step),
          .readable = IsReadable(probe.access),
          .writable = writable,
          .valueTexts = probe.valueTexts};
}

}  // namespace

Agent::Agent(const command::CommandRegistry& registry, FirmwarePtr firmware)
    : Invoker(registry, std::move(firmware),
              {"hid-ucp", "hid", "uvc", "udp-ucp", "udp", "mock-ucp", "mock", "spi-ucp", "spi", "udp-event"}) {}

ResponsePtr Agent::Send(const std::string& name, const std::vector<int>& values, const command::ReplyText& replyText,
                        std::uint32_t sends) {
  const ChannelPtr channel = FindCommandChannel();
  if (channel == nullptr) {
    return command::MakeNoChannelResponse();
  }

  for (std::uint32_t attempt = 0;; ++attempt) {
    CommandArgs args = NextRequestArgs(channel);
    args.replyText = replyText;
    args.values = values;

    std::unique_ptr<command::Command> request;
    try {
      request = Registry().Create(name, args);
    } catch (...) {
      return command::MakeRefusalResponse(name);
    }
    request->Tracing().flags += command::TraceContextCmd::Created;
    request->Tracing().attempt = attempt;
    request->Tracing().sequence = args.sequence;
    if (ResponsePtr violation = CheckContext(name, values)) {
      return violation;
    }

    ResponsePtr response = RunOnWorker([&] { return Attempt(name, *request); });
    if (IsAccepted(name, *response)) {
      response->message = "success";
      return response;
    }
    // A resend is a new request with the next sequence number on the same channel, which the device carries out
    // again; so a set that would then act twice is not resent.
    if (attempt + 1 >= sends || IsShutDown() || !request->resendable) {
      return response;
    }
  }
}

// One job of the worker, so that no other caller's request comes between an exchange and what must follow it.
ResponsePtr Agent::Attempt(const std::string& name, command::Command& request) {
  ResponsePtr response = request.Execute();
  if (response->Ok()) {
    RememberContext(name, request.Values(), *response);
  } else if (IsChangingRoom(name, *response)) {
    request.Pause(RoomChangeTime);
  }
  return response;
}

Agent::ChannelPtr Agent::FindCommandChannel() const { return FindChannel(names::UniConnect, names::Config); }

CommandArgs Agent::NextRequestArgs(const ChannelPtr& channel) {
  CommandArgs args = MakeArgs(channel);
  const bool onUcp = channel->NameContains(names::UniConnect);
  const std::lock_guard lock(mutex_);
  if (onUcp) {
    args.header = command::UcpHeader;
    args.sequence = std::exchange(ucpSequence_, command::UcpSequences.After(ucpSequence_));
  } else {
    args.header = command::ConfigHeader;
    args.sequence = std::exchange(configSequence_, configSequences_.After(configSequence_));
  }
  return args;
}

void Agent::SetConfigSequenceRange(command::SequenceRange range) {
  const std::lock_guard lock(mutex_);
  configSequences_ = range;
  configSequence_ = range.max;
}

bool Agent::IsContextProperty(std::string_view name) { return name == ContextRule.dependentName; }

ResponsePtr Agent::CheckContext(const std::string& name, const std::vector<int>& values) const {
  const std::lock_guard lock(mutex_);
  if (name != ContextRule.guardedName || values.empty() || contextValue_ == ContextRule.requiredValue) {
    return nullptr;
  }
  return MakeResponse(
      "ErrorInvalidCmdContext",
      "Invalid command context: " + std::string(ContextRule.dependentName) + " = " + std::to_string(contextValue_),
      "Command: " + name);
}

void Agent::RememberContext(const std::string& name, const std::vector<int>& values, const Response& response) {
  if (!IsContextProperty(name)) {
    return;
  }
  const std::lock_guard lock(mutex_);
  if (!values.empty()) {
    contextValue_ = values.front();
  } else if (response.valueType == command::ResponseValueType::Integer) {
    contextValue_ = response.integer;
  }
}

CommandArgs Agent::ProbeArgs(ChannelPtr channel) const {
  CommandArgs args = MakeArgs(std::move(channel));
  args.probe = true;
  return args;
}

command::CommandCatalogue Agent::LoadCommands() const {
  const CommandArgs args = ProbeArgs(GetChannel(names::UniConnect, names::Config));
  command::CommandCatalogue catalogue;
  for (const std::string& name : Registry().GetNames()) {
    const std::unique_ptr<Command> probe = Probe(Registry(), name, args);
    if (probe == nullptr || !probe->listed) {
      continue;
    }
    if (!probe->hidden && probe->access != NoAccess) {
      catalogue.commands.push_back(Describe(name, *probe));
    }
    if (probe->Declaration().pushCapable) {
      catalogue.pushCommands.push_back({name, probe->ids.category, probe->ids.function});
    }
  }
  args.channel->SetSupportedCommands(catalogue.commands);
  return catalogue;
}

std::unique_ptr<command::Command> Agent::CreatePushCommand(std::string_view name, std::uint8_t category,
                                                           std::uint8_t function) const {
  ChannelPtr channel = FindCommandChannel();
  if (channel == nullptr) {
    return nullptr;
  }
  std::unique_ptr<Command> probe = Probe(Registry(), name, ProbeArgs(std::move(channel)));
  const bool matches = probe != nullptr && probe->Declaration().pushCapable && probe->ids.category == category &&
                       probe->ids.function == function;
  return matches ? std::move(probe) : nullptr;
}

}  // namespace zelmar::device::configuration
