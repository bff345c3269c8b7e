// The byte stream of a mock server. Fields: the type of its device; a script; then one field for each device request,
// whose first byte chooses how much of the reply the harness frames. With an empty type, every request takes a field.

#include <algorithm>
#include <sstream>
#include <utility>

#include "Network/Physical/SocketConnectionMonitor.h"
#include "Platform/Sockets.h"
#include "Utilities/ByteReader.h"
#include "Utilities/ByteWriter.h"
#include "fuzz/Harness.h"
#include "fuzz/Script.h"

namespace zelmar::fuzz {
namespace {

using platform::Result;
using platform::SocketAddress;
using utilities::ByteReader;
using utilities::Bytes;
using utilities::ByteView;
using utilities::ByteWriter;
using utilities::GuidSize;

// A flood is framed as a body, and zeros follow it without end.
enum class Framing : std::uint8_t { Data, DeviceFrame, Body, None, Flood, Count };

// The server's side of the conversation. Take works out the whole reply as soon as a request
// arrives and queues it, and Give hands it out in pieces as large as the client's buffer. The
// first request is the greeting; later ones get a fixed answer or one made from the next field.
class Server {
 public:
  Server(std::string_view type, Fields replies) : type_(type), replies_(replies) {}

  void Take(ByteView request) {
    const Bytes reply = Answer(ByteReader(request).Skip(Signature.size()));
    unread_.insert(unread_.end(), reply.begin(), reply.end());
  }

  // A flood counts as readable even with an empty queue, until the client has passed the limit.
  // Then the server falls silent, so that a client that reads on can come to an end.
  bool HasBytes() const { return (flooding_ && !tookTooMuch_) || !unread_.empty(); }
  bool ClientTookTooMuch() const { return tookTooMuch_; }

  std::size_t Give(std::span<std::uint8_t> buffer) {
    // The queue goes first. Once it is empty the buffer counts as filled, is left as the caller
    // passed it, and its size is added to the flood. Exactly 100,000,000 bytes are still allowed.
    if (unread_.empty()) {
      flooded_ += buffer.size();
      tookTooMuch_ |= flooded_ > MostThatAClientMayTake;
      return buffer.size();
    }
    const std::size_t count = std::min(buffer.size(), unread_.size());
    std::copy_n(unread_.begin(), count, buffer.begin());
    unread_.erase(unread_.begin(), unread_.begin() + static_cast<std::ptrdiff_t>(count));
    return count;
  }

 private:
  static constexpr std::string_view Signature = "QRTC";
  static constexpr std::size_t MostThatAClientMayTake = 100'000'000;
  static constexpr std::string_view Id = "0123456789abcdef";

  Bytes Answer(ByteReader request) {
    constexpr std::uint32_t DeviceOpen = 4;
    constexpr std::uint32_t ListOrRequest = 1;
    constexpr std::uint32_t OpenDevice = 9;

    // A new request ends the flood of the one before and starts the count again. tookTooMuch_ is
    // not reset, so Visit still sees it at the end.
    flooding_ = false;
    flooded_ = 0;
    ByteWriter out;
    out.Append(Signature);
    // The exchange yields false just once, so only the first request is answered as a greeting:
    // with the id it brought, followed by the server's own.
    if (!std::exchange(greeted_, true)) {
      return out.Append(request.Take(GuidSize)).Append(Id).Take();
    }
    const std::uint32_t state = request.U32Le();
    const std::uint32_t command = request.Skip(GuidSize).U32Le();
    out.Append(Id).U32Le(state).U32Le(0).U32Le(command);
    // The same command, 1, asks for the list of devices or carries a device request; the state
    // tells which. Only the latter uses up a field, unless the type is empty.
    if (type_.empty() || (state == DeviceOpen && command == ListOrRequest)) {
      return Improvise(std::move(out), /*operation=*/request.Skip(sizeof(std::uint32_t)).U8());
    }
    // A list has 1 before its single record, opening a device returns the record alone, and other
    // commands get the bare header.
    if (command == ListOrRequest) {
      out.U32Le(1);
    }
    return out.Append(command == ListOrRequest || command == OpenDevice ? Record() : Bytes()).Take();
  }

  Bytes Improvise(ByteWriter header, std::uint8_t operation) {
    // Kept in a variable because the reader and the rest only view its bytes.
    const std::string field = ExpandNesting(replies_.Next());
    ByteReader in(utilities::AsBytes(field));
    // The remainder makes each byte a valid choice: 8 % 6 is 2, a Body. A framing added before
    // Count changes what stored inputs mean.
    const auto framing = static_cast<Framing>(in.U8() % static_cast<int>(Framing::Count));
    const ByteView rest = in.Rest();
    const auto size = static_cast<std::uint32_t>(rest.size());
    flooding_ = framing == Framing::Flood;
    switch (framing) {
      case Framing::Data:
        // The 6 covers the operation, the zero and the four bytes of the inner length. For the
        // seed's \"1, 2, 3\", 7 bytes, the outer length is 13 and the inner one 7.
        return header.U32Le(size + 6).U8(operation).U8(0).U32Be(size).Append(rest).Take();
      case Framing::DeviceFrame:
        return header.U32Le(size).Append(rest).Take();
      case Framing::None:
        return utilities::ToBytes(rest);
      default:
        return header.Append(rest).Take();
    }
  }

  Bytes Record() const {
    constexpr std::size_t Size = utilities::socket_library::DeviceRecordSize;
    // The type begins after the 16 bytes of the id and a zero. The resize fills a short record
    // with zeros and cuts one whose type, which comes from the input, is too long.
    Bytes record = ByteWriter().Append(Id).U8(0).Append(type_).Take();
    record.resize(Size);
    return record;
  }

  const std::string_view type_;
  Fields replies_;
  bool greeted_ = false;
  Bytes unread_;
  bool flooding_ = false;
  std::size_t flooded_ = 0;
  bool tookTooMuch_ = false;
};

class ServerSocket final : public platform::Socket {
 public:
  explicit ServerSocket(Server& server) : server_(server) {}

  // Answers at once, whatever time it is given, so a silent server costs no waiting.
  Result<platform::Readiness> Poll(platform::Duration) override {
    return platform::Readiness{.readable = server_.HasBytes()};
  }
  Result<std::size_t> Send(ByteView bytes) override {
    server_.Take(bytes);
    return bytes.size();
  }
  Result<std::size_t> Receive(std::span<std::uint8_t> buffer) override { return server_.Give(buffer); }

  std::uint64_t Value() const override { return 0; }
  Result<> Bind(const SocketAddress&) override { return {}; }
  Result<> Connect(const SocketAddress&) override { return {}; }
  Result<SocketAddress> LocalAddress() override { return SocketAddress{}; }
  Result<> SendTo(ByteView, const SocketAddress&) override { return {}; }
  Result<platform::Datagram> ReceiveFrom(std::span<std::uint8_t>) override { return platform::Datagram{}; }
  Result<> EnableBroadcast() override { return {}; }
  std::optional<std::uint32_t> MaxDatagramSize() override { return std::nullopt; }
  Result<int> ReceiveBufferSize() override { return 0; }
  Result<> SetReceiveBufferSize(int) override { return {}; }
  void IgnoreRefusedDatagrams() override {}

 private:
  Server& server_;
};

// While it lives every socket leads to the server, in memory: real ones would make each silence a time-out.
class ServerSockets final : public platform::Sockets {
 public:
  // The member initializer of previous_ has run before this body, so it holds the service that was
  // there before, which the destructor puts back.
  explicit ServerSockets(Server& server) : server_(server) { platform::Service<Sockets>::Install(*this); }
  ~ServerSockets() override { platform::Service<Sockets>::Install(previous_); }

  Result<std::unique_ptr<platform::Socket>> Open(platform::AddressFamily, platform::SocketKind) override {
    return std::unique_ptr<platform::Socket>(std::make_unique<ServerSocket>(server_));
  }

  Result<> Start() override { return {}; }
  void Stop() override {}
  Result<std::vector<SocketAddress>> Resolve(const char*, const char*, platform::SocketKind, bool) override {
    return std::vector<SocketAddress>(1);
  }
  Result<std::vector<platform::AdapterAddress>> AdapterAddresses() override {
    return std::vector<platform::AdapterAddress>();
  }
  std::string AddressText(const platform::IpAddress&) override { return {}; }
  std::string ErrorText(const platform::Failure&) override { return {}; }

 private:
  Server& server_;
  Sockets& previous_ = platform::Service<Sockets>::Get();
};

// Calls `use` with the server's first device, if it lists any.
void Visit(Server server, const auto& use) {
  // Declared before the monitor, so that the monitor is destroyed while its sockets' service is
  // still installed.
  ServerSockets sockets(server);
  std::ostringstream log;
  network::physical::SocketConnectionMonitor monitor({});
  if (!monitor.Connect({"127.0.0.1", "1", "{00000000-0000-0000-0000-000000000001}"}, log)) {
    return;
  }
  if (const auto connections = monitor.RefreshConnections(); !connections.empty()) {
    use(protocol::connection::MakeFacade(connections.front()));
  }
  Require(!server.ClientTookTooMuch(), "The client collects a reply of any length.");
}

void RunStream(std::string_view input) {
  Fields fields(input);
  const std::string_view type = fields.Next();
  const std::string_view script = fields.Next();
  // The type and the script have been taken by now, so the fields copied into the server are just
  // the replies.
  Visit(Server(type, fields), [script](const auto& connection) { RunScript(script, connection); });
}

std::vector<std::string> Seeds() {
  using namespace std::string_view_literals;
  // As data, the first is the answer "a text" to the question of what a key holds.
  const std::string replies = Fields::Join({"\0\3"sv, "\0\3"sv, "\0001, 2, 3"sv, "\0\3"sv, "\0001"sv});

  // Without a type, each request after the greeting takes a field: the first gets a bare header,
  // since 2 is Body, and the second a flood, since 4 is Flood, that opens with the bytes 1, 0, 0,
  // 0.
  std::vector<std::string> seeds{Fields::Join({"", "", "\2", "\4\1\0\0\0"sv})};
  for (const char* type : {"qorb5", "dual-qorb", "qorb9", "visk8", "VEXA_SystemHub"}) {
    Visit(Server(type, Fields("")), [&](const auto& connection) {
      for (const std::string& script : SampleScripts(*connection)) {
        seeds.push_back(Fields::Join({type, script}) + replies + replies);
      }
    });
  }
  return seeds;
}

}  // namespace

const Harness MockServerStream{"mock-server-stream", RunStream, Seeds};

}  // namespace zelmar::fuzz
