#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Device/State/AgentSession.h"
#include "Device/State/BackgroundTasks.h"
#include "Device/State/ConnectionSet.h"
#include "Device/State/DeviceEvents.h"

namespace zelmar::device {

// Receives what a hub on the network sends unasked, and publishes it as status events. One thread starts and stops it;
// events come on the reader's own.
class PushEventReader {
 public:
  PushEventReader(const ConnectionSet& connections, const AgentSession& session, DeviceEvents& events,
                  std::uint16_t port)
      : connections_(connections), session_(session), events_(events), port_(port) {}
  ~PushEventReader() { Stop(); }

  // Does nothing more than stop a running reader when the port cannot be opened.
  void Start();

  // Waits for the read in progress, which takes a second at most, and closes the port.
  void Stop();

 private:
  void PushEventLoop(protocol::channel::Facade& channel, const BackgroundTasks& reader);
  std::optional<std::string> Decode(const protocol::PacketPtr& packet) const;

  const ConnectionSet& connections_;
  const AgentSession& session_;
  DeviceEvents& events_;
  const std::uint16_t port_;

  // Both are set while the reader runs.
  ConnectionFacadePtr connection_;
  std::optional<BackgroundTasks> reader_;
};

}  // namespace zelmar::device
