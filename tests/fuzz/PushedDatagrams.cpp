// What a hub sends unasked. Each field is a datagram, whose first byte chooses how much of it the harness frames.

#include "Device/BuiltInCommands.h"
#include "Device/PushEventReader.h"
#include "Protocol/Packet/UniConnectPacket.h"
#include "Utilities/ByteReader.h"
#include "Utilities/Signal.h"
#include "fuzz/Harness.h"
#include "support/Channels/ScriptedConnection.h"

namespace zelmar::fuzz {
namespace {

using device::ProductType;
using utilities::Bytes;

enum class Framing : std::uint8_t { Event, Sections, None, Count };

Bytes Frame(std::string_view datagram) {
  utilities::ByteReader in(utilities::AsBytes(datagram));
  switch (static_cast<Framing>(in.U8() % static_cast<int>(Framing::Count))) {
    case Framing::Event: {
      // Each byte is read in a statement of its own, because the order in which a call's arguments
      // are evaluated is not fixed.
      const std::uint8_t category = in.U8();
      const std::uint8_t function = in.U8();
      return test::UcpEvent(category, function, utilities::ToBytes(in.Rest()));
    }
    case Framing::Sections: {
      const std::uint8_t flags = in.U8();
      return test::UcpFrame(0, flags, utilities::ToBytes(in.Rest()));
    }
    default:
      return utilities::ToBytes(in.Rest());
  }
}

// Hands the reader one datagram for each Read, until the fields run out.
class PushingChannel final : public test::ScriptedChannel {
 public:
  explicit PushingChannel(Fields datagrams) : datagrams_(datagrams) {}

  protocol::PacketPtr Read() override {
    if (datagrams_.Done()) {
      // Raised before the throw, which leaves this function. RunDatagrams waits for it, and an
      // input without fields raises it at the first Read.
      drained.Raise();
      throw int{protocol::channel::UnservedChannel};
    }
    const auto packet = std::make_shared<protocol::uni_connect::Packet>(Frame(datagrams_.Next()));
    packet->ParseBlockTransferReply();  // Streamed audio comes unasked too.
    return packet;
  }

  utilities::Signal drained;

 private:
  Fields datagrams_;
};

struct PushingConnection final : test::ScriptedConnection {
  PushingConnection() : ScriptedConnection(ProductType::VexaHub, network::physical::ConnectionType::UdpSocket) {
    AddChannel(protocol::channel::names::UniConnect, network::transport::ChannelType::UdpSocket);
  }

  std::shared_ptr<protocol::channel::Facade> OpenPushEventChannel(std::uint16_t /*port*/) override { return events; }

  // Replaced for each run, while the connection itself stays.
  std::shared_ptr<PushingChannel> events;
};

// One for all runs, since making its catalogue takes far longer than a run.
struct Hub {
  static Hub& Instance() {
    static Hub hub;
    return hub;
  }

  Hub() {
    // The session is configured from this set, so the connection has to be in it first.
    connections.Add(connection);
    session.ConfigureAgent({.productType = ProductType::VexaHub, .version = {9, 9, 9}}, connections);
  }

  const std::shared_ptr<PushingConnection> connection = std::make_shared<PushingConnection>();
  device::ConnectionSet connections;
  // Members are initialized in the order of their declaration, and the session is built from this
  // factory, so it stands before it.
  device::AgentFactory agents{device::BuiltInCommands()};
  device::AgentSession session{agents};
  device::DeviceEvents events;
};

void RunDatagrams(std::string_view input) {
  Hub& hub = Hub::Instance();
  // Set before the reader starts, since the reader gets its channel from OpenPushEventChannel,
  // which returns this one.
  hub.connection->events = std::make_shared<PushingChannel>(Fields(input));
  device::PushEventReader reader(hub.connections, hub.session, hub.events, /*port=*/1);
  reader.Start();
  // The signal comes from the Read after the last datagram. Without the wait, the reader would be
  // destroyed while datagrams were still unread.
  hub.connection->events->drained.Wait();
}

std::vector<std::string> Seeds() {
  std::vector<std::string> seeds;
  const auto catalogue = Hub::Instance().session.GetCatalogue();
  for (const device::command::PushCommandEntry& entry : catalogue->pushCommands) {
    // The first byte is the framing, Event, and the next two are what Frame reads as category and
    // function. The braces make a string of exactly three characters, even when one of them is
    // zero.
    const std::string ids{static_cast<char>(Framing::Event), static_cast<char>(entry.category),
                          static_cast<char>(entry.function)};
    // Each entry of the catalogue gives one seed of two datagrams, with a payload of 2 bytes and
    // one of 100.
    seeds.push_back(Fields::Join({ids + "\x08\x01", ids + std::string(100, 1)}));
  }
  return seeds;
}

}  // namespace

const Harness PushedDatagrams{"pushed-datagrams", RunDatagrams, Seeds};

}  // namespace zelmar::fuzz
