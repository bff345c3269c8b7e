#include "Utilities/SocketLibrary/SocketEndpoint.h"

#include <algorithm>
#include <utility>

namespace zelmar::utilities::socket_library {
namespace {

using namespace std::chrono_literals;
using platform::AddressFamily;

constexpr int PollAttempts = 3;
constexpr auto PollRetryPause = 200ms;

}  // namespace

SocketEndpoint::SocketEndpoint(platform::SocketKind kind, std::string host, std::string port, StopTexts stopTexts)
    : system_(platform::Service<platform::Sockets>::Get()),
      host_(std::move(host)),
      port_(std::move(port)),
      kind_(kind),
      stopTexts_(stopTexts),
      hasLibrary_(system_.Start().Ok()) {
  if (!hasLibrary_) {
    log_.Write("Couldn't initialize socket API.\n");
  }
}

SocketEndpoint::~SocketEndpoint() {
  Stop();
  if (hasLibrary_) {
    system_.Stop();
  }
}

void SocketEndpoint::Stop() {
  if (IsOpen()) {
    log_.Write(stopTexts_.before);
    socket_.reset();
    log_.Write(stopTexts_.after);
  }
}

std::optional<platform::SocketAddress> SocketEndpoint::Resolve(const char* host, const std::string& port, bool passive,
                                                               std::string_view subject) {
  const auto addresses = system_.Resolve(host, port.c_str(), kind_, passive);
  if (!addresses.Ok()) {
    const std::string error = system_.ErrorText(addresses.Error());
    log_.Write("Couldn't get service info on:", subject, ". Err: ", error, " ", error, "\n");
    return std::nullopt;
  }
  if (addresses->empty()) {
    return std::nullopt;
  }
  const auto isIpv4 = [](const platform::SocketAddress& address) { return address.ip.family == AddressFamily::Ipv4; };
  const auto ipv4 = std::ranges::find_if(*addresses, isIpv4);
  const platform::SocketAddress& chosen = ipv4 != addresses->end() ? *ipv4 : addresses->front();
  log_.Write("IP address for ", port, "  ", isIpv4(chosen) ? "IPv4" : "IPv6", ": ", system_.AddressText(chosen.ip), ":",
             chosen.port, "\n");
  return chosen;
}

std::unique_ptr<platform::Socket> SocketEndpoint::NewSocket(AddressFamily family, std::string_view role) {
  auto socket = system_.Open(family, kind_);
  if (!socket.Ok()) {
    const std::string error = system_.ErrorText(socket.Error());
    log_.Write("Couldn't create ", role, " socket. Err: ", error, "\n", error, "\n");
    return nullptr;
  }
  return std::move(*socket);
}

bool SocketEndpoint::Check(const platform::Result<>& result, std::string_view complaint) {
  if (!result.Ok()) {
    log_.Write(complaint, " Err: ", system_.ErrorText(result.Error()), "\n");
  }
  return result.Ok();
}

SocketEndpoint::Arrival SocketEndpoint::AwaitData(platform::Duration timeout) {
  for (int attempt = 0; attempt < PollAttempts; ++attempt) {
    const auto readiness = socket_->Poll(timeout);
    if (readiness.Ok()) {
      return Judge(*readiness);
    }
    log_.Write("Poll faillure: ", system_.ErrorText(readiness.Error()), "\n");
    platform::Sleep(PollRetryPause);
  }
  return Arrival::Failed;
}

SocketEndpoint::Arrival SocketEndpoint::Judge(const platform::Readiness& readiness) {
  if (readiness.readable) {
    return Arrival::Data;
  }
  if (readiness.hungUp) {
    StopAfterHangUp();
  } else if (readiness.invalid) {
    log_.Write("socket: ", socket_->Value(), " invalid\n");
    Stop();
  } else if (!readiness.failed) {
    return Arrival::TimedOut;
  }
  return Arrival::Failed;
}

void SocketEndpoint::StopAfterHangUp() {
  log_.Write("socket: ", socket_->Value(), " hung up\n");
  Stop();
}

void SocketEndpoint::StopAfterReceiveError(const platform::Failure& failure) {
  log_.Write("recv returned error: ", system_.ErrorText(failure), "\n");
  Stop();
}

}  // namespace zelmar::utilities::socket_library
