#include "support/Peers/FakeVexaHub.h"

#include <algorithm>
#include <bit>
#include <random>
#include <stdexcept>

#include "Utilities/ByteWriter.h"

namespace zelmar::test {
namespace {

using utilities::Bytes;
using utilities::ByteView;
using utilities::ByteWriter;
using Key = std::pair<std::uint8_t, std::uint8_t>;

constexpr Key FirmwareVersion{0, 1};
constexpr Key SerialNumber{0, 2};
constexpr Key ApiCompatVersion{0, 3};
constexpr Key Discover{0, 8};
constexpr Key UcpVersion{0, 9};
constexpr Key UbootVersion{0, 19};
constexpr Key PoePortRunControl{1, 22};
constexpr Key MicrophoneToggle{1, 0};
constexpr Key MicrophoneMute{1, 17};
constexpr Key DeviceStatus{128, 0};

constexpr std::uint8_t Probe[] = {0xCC, 0x00, 0x01, 0x00, 0x10, 0x00};
constexpr std::uint8_t InvalidFunctionId = 9;

Key KeyOf(const WireRequest& request) { return {request.category, request.function}; }

// A request for a component ends in a token: the mask of its port, then a flag.
std::optional<int> PortOf(const WireRequest& request) {
  const Bytes& route = request.route;
  return route.size() > 5 ? std::optional(std::countr_zero(route[route.size() - 2])) : std::nullopt;
}

std::optional<Bytes> Describe(const VexaUnit& unit, Key key) {
  if (key == Discover) {
    return ByteWriter().U8(unit.kind).U8(unit.image).Append(unit.name).Take();
  }
  if (key == FirmwareVersion) {
    return ByteWriter().Zeros(4).U8(unit.major).U8(unit.minor).U32Be(unit.build).PadTo(16).Take();
  }
  if (key == SerialNumber) {
    return utilities::ToBytes(unit.name);
  }
  if (key == UbootVersion) {
    return utilities::ToBytes(unit.ubootVersion);
  }
  return std::nullopt;
}

}  // namespace

FakeVexaHub::FakeVexaHub(const VexaUnit& unit)
    : unit_(unit), values_{{UcpVersion, {1, 0, 0, 0}}, {ApiCompatVersion, {7, 0, 1, 0}}, {DeviceStatus, Bytes(16)}} {
  ClaimSubnet();
  thread_ = std::thread([this] { Run(); });
  sender_ = std::thread([this] { SendLater(); });
}

FakeVexaHub::~FakeVexaHub() {
  stop_ = true;
  thread_.join();
  {
    const std::lock_guard lock(outboxMutex_);
    outboxChanged_.notify_all();
  }
  sender_.join();
}

// Whoever has bound the hub's address owns the subnet, across processes.
void FakeVexaHub::ClaimSubnet() {
  std::random_device random;
  std::uniform_int_distribution octet(20, 250);
  for (int attempt = 0; attempt < 100 && !socket_; ++attempt) {
    subnet_ = "127." + std::to_string(octet(random)) + "." + std::to_string(octet(random)) + ".";
    socket_ = LoopbackSocket::BindUdp({Address(), Port});
  }
  if (!socket_) {
    throw std::runtime_error("No loopback subnet is free: something has bound the hub's port on every address.");
  }
}

void FakeVexaHub::Serve(std::uint8_t category, std::uint8_t function, Bytes value) {
  const std::lock_guard lock(mutex_);
  values_[{category, function}] = std::move(value);
}

Bytes FakeVexaHub::ValueOf(std::uint8_t category, std::uint8_t function) const {
  const std::lock_guard lock(mutex_);
  return values_.at({category, function});
}

void FakeVexaHub::Handle(std::uint8_t category, std::uint8_t function, RequestHandler handler) {
  const std::lock_guard lock(mutex_);
  handlers_[{category, function}] = std::move(handler);
}

void FakeVexaHub::Intercept(DatagramHandler handler) {
  const std::lock_guard lock(mutex_);
  interceptors_.push_back(std::move(handler));
}

void FakeVexaHub::Become(const VexaUnit& unit) {
  const std::lock_guard lock(mutex_);
  unit_ = unit;
}

void FakeVexaHub::Attach(int port, const VexaUnit& unit) {
  const std::lock_guard lock(mutex_);
  ports_[port] = unit;
}

void FakeVexaHub::Detach(int port) {
  const std::lock_guard lock(mutex_);
  ports_.erase(port);
}

void FakeVexaHub::HoldBack(std::uint8_t category, std::uint8_t function, std::chrono::milliseconds delay, int count) {
  const std::lock_guard lock(mutex_);
  if (count == 0) {
    delays_.erase({category, function});
  } else {
    delays_[{category, function}] = {delay, count};
  }
}

void FakeVexaHub::AnswerProbesAfter(std::chrono::milliseconds delay) {
  const std::lock_guard lock(mutex_);
  probeDelay_ = delay;
}

bool FakeVexaHub::IsMuted() const {
  const std::lock_guard lock(mutex_);
  return muted_;
}

std::vector<WireRequest> FakeVexaHub::Requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

int FakeVexaHub::Greetings() const {
  const std::lock_guard lock(mutex_);
  return static_cast<int>(greetings_.size());
}

void FakeVexaHub::PushEvent(std::uint8_t category, std::uint8_t function, const Bytes& value) {
  PushDatagram(UcpEvent(category, function, value));
}

void FakeVexaHub::PushDatagram(ByteView datagram) { PushFrom(*socket_, datagram); }

void FakeVexaHub::PushFromElsewhere(ByteView datagram, bool sameAddress) {
  PushFrom(*LoopbackSocket::BindUdp({sameAddress ? Address() : subnet_ + "3"}), datagram);
}

void FakeVexaHub::PushFrom(LoopbackSocket& socket, ByteView datagram) const {
  const std::lock_guard lock(mutex_);
  if (!greetings_.empty()) {
    socket.SendTo(datagram, greetings_.back());
  }
}

void FakeVexaHub::Run() {
  while (!stop_) {
    const auto received = socket_->Receive();
    // A failed receive, which is how Windows reports that a datagram of ours was refused, has no sender.
    if (!received || received->sender.port == 0 || silent_) {
      continue;
    }
    if (received->bytes.empty()) {
      const std::lock_guard lock(mutex_);
      greetings_.push_back(received->sender);
      continue;
    }
    Reply(received->bytes, Answer(received->bytes), received->sender);
  }
}

void FakeVexaHub::Reply(ByteView request, const Datagrams& replies, const LoopbackAddress& to) {
  const std::chrono::milliseconds delay = TakeDelay(request);
  if (delay == Lost) {
    return;
  }
  if (delay == std::chrono::milliseconds::zero()) {
    for (const Bytes& reply : replies) {
      socket_->SendTo(reply, to);
    }
    return;
  }
  const std::lock_guard lock(outboxMutex_);
  for (const Bytes& reply : replies) {
    outbox_.push_back({Clock::now() + delay, reply, to});
  }
  outboxChanged_.notify_all();
}

std::chrono::milliseconds FakeVexaHub::TakeDelay(ByteView datagram) {
  const auto request = DecodeRequest(datagram);
  const std::lock_guard lock(mutex_);
  if (std::ranges::equal(datagram, Probe) || (request && KeyOf(*request) == Discover && !PortOf(*request))) {
    return probeDelay_;
  }
  const auto found = request ? delays_.find(KeyOf(*request)) : delays_.end();
  if (found == delays_.end()) {
    return {};
  }
  const std::chrono::milliseconds delay = found->second.length;
  if (found->second.count != Always && --found->second.count == 0) {
    delays_.erase(found);
  }
  return delay;
}

// Sends each held-back reply when it is due, earliest first.
void FakeVexaHub::SendLater() {
  std::unique_lock lock(outboxMutex_);
  while (!stop_) {
    const auto next = std::ranges::min_element(outbox_, {}, &Outgoing::due);
    if (next == outbox_.end()) {
      outboxChanged_.wait(lock);
    } else if (const Clock::time_point time = next->due; time > Clock::now()) {
      outboxChanged_.wait_until(lock, time);  // Not by reference: the outbox may grow meanwhile.
    } else {
      const Outgoing due = *next;
      outbox_.erase(next);
      lock.unlock();
      socket_->SendTo(due.datagram, due.to);
      lock.lock();
    }
  }
}

FakeVexaHub::Datagrams FakeVexaHub::Answer(ByteView datagram) {
  std::unique_lock lock(mutex_);
  const auto interceptors = interceptors_;
  lock.unlock();
  for (const DatagramHandler& interceptor : interceptors) {
    if (auto replies = interceptor(datagram)) {
      return *replies;
    }
  }
  if (std::ranges::equal(datagram, Probe)) {
    return {{0xCC, 0x00, 0x01, 0x01, 0x90, 0x00}};
  }
  const auto request = DecodeRequest(datagram);
  return request && request->isUcp ? AnswerRequest(*request) : Datagrams{};
}

FakeVexaHub::Datagrams FakeVexaHub::AnswerRequest(const WireRequest& request) {
  std::unique_lock lock(mutex_);
  if (KeyOf(request) != Discover || PortOf(request)) {
    requests_.push_back(request);
  }
  if (const auto found = handlers_.find(KeyOf(request)); found != handlers_.end()) {
    const RequestHandler handler = found->second;
    lock.unlock();
    return handler(request);
  }
  const auto value = Apply(request);
  if (!request.wantsReply) {
    return {};
  }
  return {value ? ValueReply(request, *value) : ErrorReply(request, InvalidFunctionId)};
}

std::optional<Bytes> FakeVexaHub::Apply(const WireRequest& request) {
  const Key key = KeyOf(request);
  if (const auto port = PortOf(request)) {
    return ports_.contains(*port) ? Describe(ports_.at(*port), key) : std::nullopt;
  }
  if (const auto found = values_.find(key); found != values_.end()) {
    if (request.isSet) {
      found->second = request.payload;
    }
    return found->second;
  }
  if (key == MicrophoneMute || key == MicrophoneToggle) {
    muted_ = muted_ != (key == MicrophoneToggle);
    return Bytes{request.payload.empty() ? std::uint8_t{0} : request.payload.front(), muted_};
  }
  if (key == PoePortRunControl) {
    std::uint8_t mask = 0;
    for (const auto& [port, unit] : ports_) {
      mask |= 1 << port;
    }
    return Bytes{mask};
  }
  return Describe(unit_, key);
}

}  // namespace zelmar::test
