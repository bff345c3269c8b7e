#include "Device/Command/Invoker.h"

#include <future>

namespace zelmar::protocol {

using device::command::ResponsePtr;

Invoker::Invoker(const device::command::CommandRegistry& registry, FirmwarePtr firmware,
                 std::vector<std::string> protocols)
    : registry_(registry), protocols_(std::move(protocols)), firmware_(std::move(firmware)) {}

void Invoker::AddChannel(const std::string& protocol, ChannelPtr channel) {
  const std::lock_guard lock(mutex_);
  channels_[protocol] = std::move(channel);
}

void Invoker::RemoveChannel(std::string_view protocol, std::string_view channelName) {
  const std::lock_guard lock(mutex_);
  const auto entry = channels_.find(protocol);
  if (entry != channels_.end() && entry->second->GetName() == channelName) {
    channels_.erase(entry);
  }
}

void Invoker::SetChannels(ChannelMap channels) {
  const std::lock_guard lock(mutex_);
  channels_.swap(channels);
}

Invoker::ChannelPtr Invoker::FindChannel(std::string_view kind, std::string_view fallbackKind) const {
  const std::lock_guard lock(mutex_);
  ChannelPtr channel = FindLocked(kind);
  return channel == nullptr && !fallbackKind.empty() ? FindLocked(fallbackKind) : channel;
}

Invoker::ChannelPtr Invoker::GetChannel(std::string_view kind, std::string_view fallbackKind) const {
  ChannelPtr channel = FindChannel(kind, fallbackKind);
  if (channel == nullptr) {
    throw int{device::command::MissingChannel};
  }
  return channel;
}

Invoker::ChannelPtr Invoker::FindLocked(std::string_view kind) const {
  if (protocols_.empty()) {
    const auto entry = channels_.find(kind);
    return entry != channels_.end() ? entry->second : nullptr;
  }
  for (const std::string& protocol : protocols_) {
    const auto entry = channels_.find(protocol);
    if (entry != channels_.end() && entry->second->GetName() == kind) {
      return entry->second;
    }
  }
  return nullptr;
}

Invoker::FirmwarePtr Invoker::GetFirmware() const {
  const std::lock_guard lock(mutex_);
  return firmware_;
}

void Invoker::SetFirmware(FirmwarePtr firmware) {
  const std::lock_guard lock(mutex_);
  firmware_ = std::move(firmware);
}

void Invoker::Join() {
  Shutdown();
  RunOnWorker([] { return nullptr; });  // Its turn comes when all earlier work has ended.
  queue_.Stop();
}

device::command::CommandArgs Invoker::MakeArgs(ChannelPtr channel) const {
  return {.firmware = GetFirmware(), .channel = std::move(channel), .shutdown = shutdown_};
}

ResponsePtr Invoker::RunOnWorker(const std::function<ResponsePtr()>& work) {
  ResponsePtr response;
  const auto runUnlessShutDown = [&] {
    try {
      response = IsShutDown() ? device::command::MakeNoConnectionResponse() : work();
    } catch (...) {
      response = device::command::MakeExceptionResponse();
    }
  };

  if (queue_.IsWorkerThread()) {
    runUnlessShutDown();
    return response;
  }

  // A stopped queue drops the job, and with it the promise, which also ends the wait.
  std::promise<void> done;
  const std::future<void> ended = done.get_future();
  bool ran = false;
  queue_.Post([&, done = std::move(done)]() mutable {
    runUnlessShutDown();
    ran = true;
    done.set_value();
  });
  ended.wait();
  return ran ? response : device::command::MakeNoConnectionResponse();
}

ResponsePtr Invoker::Run(device::command::Command& command) {
  return RunOnWorker([&command] { return command.Execute(); });
}

}  // namespace zelmar::protocol
