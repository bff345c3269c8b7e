// Replies of a real device. Fields: three bytes for its product, build and link; a script; then the replies, which
// repeat until the device falls silent. The first byte of a reply chooses how much of it the harness frames.

#include <mutex>

#include "Device/BuiltInCommands.h"
#include "Device/File/TransferAgent.h"
#include "Device/State/ChannelSelection.h"
#include "Protocol/Packet/CameraPacket.h"
#include "Utilities/ByteReader.h"
#include "fuzz/Harness.h"
#include "fuzz/Script.h"
#include "support/Channels/FakeTransport.h"
#include "support/Channels/ScriptedConnection.h"
#include "support/Hex.h"

namespace zelmar::fuzz {
namespace {

namespace names = protocol::channel::names;
using device::ProductType;
using device::firmware::BuildType;
using network::physical::ConnectionType;
using network::transport::ChannelType;
using protocol::channel::Role;
using utilities::ByteReader;
using utilities::Bytes;

// The value of Unknown serves as the number of products, so a remainder by it never yields Unknown
// itself. BuildCount works alike.
constexpr auto ProductCount = static_cast<char>(ProductType::Unknown);
constexpr auto BuildCount = static_cast<char>(BuildType::Unknown);

// In place of a script: files are read, written and deleted.
constexpr std::string_view Transfers = "transfers";

enum class Framing : std::uint8_t { Value, Echo, Error, Body, Block, None, Count };

// Builds the reply to the latest request. Most framings copy the request's own details into the
// reply, so that it is taken as the answer to that request and not dropped as a stray one.
Bytes Frame(const Bytes& requestFrame, std::string_view reply) {
  ByteReader in(utilities::AsBytes(reply));
  const auto framing = static_cast<Framing>(in.U8() % static_cast<int>(Framing::Count));
  // Peek leaves the reader where it is, so rest still includes the byte that Error and Body may
  // take next as an error code or as flags.
  const Bytes rest = utilities::ToBytes(in.Peek());
  if (framing == Framing::Block) {
    constexpr std::uint8_t BlockSection = 0x02;
    // A block answers with the third byte of the request as its sequence, and needs no decoded
    // request.
    return test::UcpFrame(/*deviceSequence=*/ByteReader(requestFrame).Skip(2).U8(), BlockSection, rest);
  }
  const std::optional<test::WireRequest> request = test::DecodeRequest(requestFrame);
  // A request that cannot be decoded offers nothing to copy from, so the bytes go out as they are.
  switch (request ? framing : Framing::None) {
    case Framing::Value:
      return test::ValueReply(*request, rest);
    case Framing::Echo:
      // A set gets its own payload back, as if the device had accepted it. A get has none to
      // return and is given the bytes of the field.
      return test::ValueReply(*request, request->isSet ? request->payload : rest);
    case Framing::Error:
      return test::ErrorReply(*request, in.U8());
    case Framing::Body: {
      const std::uint8_t flags = in.U8();
      return request->isUcp ? test::UcpFrame(request->sequence, flags, utilities::ToBytes(in.Rest()))
                            : test::ConfigurationFrame(request->version, request->sequence, request->destination,
                                                       request->source, rest);
    }
    default:
      return rest;
  }
}

// Write only keeps the request, and each Read makes a reply to the latest one. Several reads may
// therefore follow one write, each using up a field.
class ReplyingChannel final : public protocol::channel::Facade {
 public:
  ReplyingChannel(ChannelType transport, Fields replies)
      : Facade(std::make_shared<test::FakeTransport>(transport)), all_(replies), unread_(replies) {}

  void Lock() override { mutex_.lock(); }
  void Unlock() override { mutex_.unlock(); }

  bool Write(const protocol::PacketPtr& packet) override {
    request_ = packet->frame;
    return true;
  }

  protocol::PacketPtr Read() override {
    // Starts again with the first reply. If the input has no replies at all, this happens at each
    // read and Next returns an empty field.
    if (unread_.Done()) {
      unread_ = all_;
    }
    // Reads 1 to 300 are answered and later ones get an empty reply. Otherwise a transfer whose
    // device claims a huge file could go on for as long as the replies repeat.
    Bytes reply = ++reads_ <= MaxReplies ? Frame(request_, unread_.Next()) : Bytes();
    // A camera's packet carries the outcome itself, so the reply becomes its value without further
    // framing.
    if (GetTransportType() == ChannelType::Uvc) {
      auto packet = std::make_shared<protocol::camera::Packet>();
      packet->SetResult({.ok = true, .value = std::move(reply)});
      return packet;
    }
    const Role role = GetRole();
    // Frame does not add a report id, so for these two roles it is put in front before the packet
    // is made.
    if (role == Role::Config || role == Role::FileTransfer) {
      reply.insert(reply.begin(), ReportIdsOf(role).read);
    }
    return MakeReply(role, std::move(reply));
  }

 private:
  static constexpr int MaxReplies = 300;  // A file is as long as its device says.

  // Never advanced, unlike unread_, which is copied from it whenever it runs out.
  const Fields all_;

  std::mutex mutex_;  // Held for an exchange. Guards the members below.
  Fields unread_;
  Bytes request_;
  int reads_ = 0;
};

class ReplyingConnection final : public test::ScriptedConnection {
 public:
  // The three bytes are taken in the order in which things are initialized: the product for the
  // base class, the build for build_, then the link in the body. Another order would change what
  // stored inputs mean.
  ReplyingConnection(ByteReader kind, Fields replies)
      : ScriptedConnection(static_cast<ProductType>(kind.U8() % ProductCount), ConnectionType::Usb),
        build_(static_cast<BuildType>(kind.U8() % BuildCount)) {
    const bool ucp = kind.U8() % 2 != 0;
    const ChannelType transport = IsCamera(GetProductType()) ? ChannelType::Uvc : ChannelType::Hid;
    // Each channel gets its own copy of the replies and begins with the first. An odd third byte
    // chooses UniConnect, an even one Config.
    for (const char* key : {ucp ? names::UniConnect : names::Config, names::FirmwareVersion, names::FirmwareFile}) {
      StoreChannel(key, std::make_shared<ReplyingChannel>(transport, replies));
    }
  }

  BuildType GetFirmwareBuildType() const override { return build_; }

 private:
  const BuildType build_;
};

void RunTransfers(const ReplyingConnection& connection) {
  using namespace device::file;
  const device::firmware::Firmware firmware{.productType = connection.GetProductType(), .version = {9, 9, 9}};
  const auto contents = utilities::Share(Bytes(100));
  TransferAgent agent(device::BuiltInCommands(), std::make_shared<device::firmware::Firmware>(firmware));

  // With a UniConnect channel only its protocol is tried; the classic one is for connections that
  // lack it.
  if (const auto ucp = device::TakeUpChannel(connection, names::UniConnect)) {
    agent.AddChannel("hid-ucp", ucp);
    agent.ReadFileUcp({.name = "log"});
    agent.WriteFileUcp({.id = ucp_file::ZfwupFwpk}, contents, {.preAbort = true});
    return;
  }
  const auto classic = connection.FindChannel(names::FirmwareFile);
  // The connection stores no channel for file transfer, so the one for firmware files takes that
  // name before the agent gets it.
  classic->SetName(names::FileTransfer);
  agent.AddChannel("hid", classic);
  // The three operations share one channel, so each goes on with the replies where the one before
  // stopped. The classic seed depends on their order.
  agent.ReadFile(RegistrationFile);
  agent.WriteFile(RegistrationFile, *contents);
  agent.DeleteFile(RegistrationFile);
}

void RunReplies(std::string_view input) {
  Fields fields(input);
  const ByteReader kind(utilities::AsBytes(fields.Next()));
  const std::string_view script = fields.Next();
  // What is left after the kind and the script are the replies, so both must be taken first.
  const auto connection = std::make_shared<ReplyingConnection>(kind, fields);
  script == Transfers ? RunTransfers(*connection) : RunScript(script, connection);
}

// Roughly what a device answers to the transfers, in each protocol.
std::vector<std::string> TransferSeeds() {
  const auto reply = [](Framing framing, const std::string& hex) {
    return Fields::Join({static_cast<char>(framing) + std::string(utilities::AsText(test::Hex(hex)))});
  };
  // The zero in third place chooses the classic link; the seeds for blocks have a 1 there, for
  // UniConnect. The frames that follow are complete, so their framing is None.
  std::string classic = Fields::Join({std::string{static_cast<char>(ProductType::Qorb9), 0, 0}, Transfers});
  for (const char* frame :
       {"01 0000 0000 00 01 02", "00 0100 0000 00 01 41", "02 0000 0000 00 00", "01 0000 0000 00 01 08",
        "01 0000 0000 00 01 01", "01 0000 0000 00 01 06", "03 0000 0000 00 80", "01 0000 0000 00 01 0e"}) {
    classic += reply(Framing::None, frame);
  }
  const std::string block = Fields::Join({std::string{static_cast<char>(ProductType::VexaHub), 0, 1}, Transfers});
  // A read and a write. The data of the first is both the size of the file and its contents.
  return {classic, block + reply(Framing::Block, "91 00 04 04000000"), block + reply(Framing::Block, "90 00")};
}

std::vector<std::string> Seeds() {
  std::vector<std::string> seeds = TransferSeeds();
  for (char product = 0; product < ProductCount; ++product) {
    for (const BuildType build : {BuildType::Release, BuildType::Manufacturing}) {
      const std::string kind{product, static_cast<char>(build), IsVexa(static_cast<ProductType>(product))};
      // A connection without replies will do, since sampling creates commands but does not execute
      // them.
      for (const std::string& script :
           SampleScripts(ReplyingConnection(ByteReader(utilities::AsBytes(kind)), Fields("")))) {
        for (const std::size_t size : {4, 200}) {
          // Echo is 1, so a string of ones serves as framing byte and value at once: 5 bytes for a
          // value of 4, and 201 for one of 200.
          seeds.push_back(Fields::Join({kind, script, std::string(1 + size, static_cast<char>(Framing::Echo))}));
        }
      }
    }
  }
  return seeds;
}

}  // namespace

const Harness Replies{"replies", RunReplies, Seeds};

}  // namespace zelmar::fuzz
