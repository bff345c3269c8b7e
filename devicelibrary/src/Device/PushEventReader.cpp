/*
 * Opens a push event channel on a socket connection, reads packets from it on a background thread,
 * and publishes the text of those that a push command of the session can decode. The loop holds
 * the channel's lock for the read alone, so decoding and listeners run outside it. The agent and
 * the catalogue are fetched anew for each packet, so a session configured later takes effect
 * without a restart of the reader.
 */
#include "Device/PushEventReader.h"

#include <chrono>
#include <utility>

#include "Protocol/Channel/ChannelNames.h"
#include "Protocol/Packet/UniConnectPacket.h"
#include "Utilities/ByteReader.h"
#include "Utilities/Exceptions.h"

namespace zelmar::device {

namespace {

using network::physical::ConnectionType;

constexpr std::chrono::seconds PauseAfterFailedRead{1};

}  // namespace

void PushEventReader::Start() {
  // connection_ and reader_ have room for one reader, and an open port has to be closed through
  // the connection that opened it.
  Stop();
  ConnectionFacadePtr connection = connections_.Find(ConnectionType::Socket);
  if (connection == nullptr) {
    connection = connections_.Find(ConnectionType::UdpSocket);
  }
  const auto channel = connection != nullptr ? connection->OpenPushEventChannel(port_) : nullptr;
  if (channel == nullptr) {
    return;
  }
  channel->SetName(protocol::channel::names::PushEvent + std::to_string(port_));
  connection_ = std::move(connection);
  BackgroundTasks& reader = reader_.emplace();
  // The task shares ownership of the channel, but refers to the object inside reader_, which
  // therefore has to be joined before it is reset.
  reader.Run([this, channel, &reader] { PushEventLoop(*channel, reader); });
}

void PushEventReader::Stop() {
  if (reader_) {
    // Joined before the port is closed, so that the loop no longer reads from the channel by then.
    reader_->Join();
    reader_.reset();
    std::exchange(connection_, nullptr)->ClosePushEventChannel(port_);
  }
}

void PushEventReader::PushEventLoop(protocol::channel::Facade& channel, const BackgroundTasks& reader) {
  while (!reader.IsStopped()) {
    protocol::PacketPtr packet;
    const bool read = utilities::RunGuarded([&] {
      const protocol::channel::ExchangeLock lock(channel);
      packet = channel.Read();
    });
    if (!read) {
      reader.Pause(PauseAfterFailedRead);
      continue;
    }
    // A decoder throws on an event that is too short for it.
    utilities::RunGuarded([&] {
      if (const std::optional<std::string> text = Decode(packet)) {
        events_.status.Publish({*text});
      }
    });
  }
}

// The text of the event, if it is one that listeners are told of.
std::optional<std::string> PushEventReader::Decode(const protocol::PacketPtr& packet) const {
  const auto* frame = dynamic_cast<const protocol::uni_connect::Packet*>(packet.get());
  const auto agent = session_.GetAgent();
  if (frame == nullptr || agent == nullptr) {
    return std::nullopt;
  }
  const protocol::ReplyResult message = frame->ParseTaggedReply();
  utilities::ByteReader in(message.value);
  const std::uint8_t category = in.U8();
  const std::uint8_t function = in.U8();
  // One check after both reads covers a value that is too short for the category and the function.
  if (message.status != protocol::ReplyResult::SuccessStatus || !in.Ok()) {
    return std::nullopt;
  }

  // Not null once there has been an agent: ConfigureAgent sets both under one lock, and Close
  // drops the agent alone.
  const auto catalogue = session_.GetCatalogue();
  for (const command::PushCommandEntry& entry : catalogue->pushCommands) {
    if (entry.category != category || entry.function != function) {
      continue;
    }
    // An entry without a decoder is passed over, and a later one with the same two numbers may
    // still serve. The first decoder found settles the result, even if that is nothing.
    if (const auto decoder = agent->CreatePushCommand(entry.name, category, function)) {
      const command::ResponsePtr event = command::MakeResponse("Success", message.statusName);
      event->payload = utilities::ToBytes(in.Peek());
      decoder->DecodeResponse(*event);
      return event->Ok() && event->pushEvent && !event->text.empty() ? std::optional(event->text) : std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace zelmar::device
