#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/Peers/LoopbackSocket.h"
#include "support/Peers/WireFrames.h"

namespace zelmar::test {

// A hub, or something on one of its ports.
struct VexaUnit {
  enum Kind : std::uint8_t { Hub = 1, AudioBar = 2, MicPod = 3 };
  enum Image : std::uint8_t { Application = 1, Manufacturing = 2, Recovery = 3 };

  Kind kind = Hub;
  Image image = Application;
  std::string name = "HUB000000000001";  // Also its serial number. At least 15 characters.
  std::uint8_t major = 2;
  std::uint8_t minor = 1;
  std::uint32_t build = 345;
  std::string ubootVersion = "U-Boot 1.0";
};

// A VEXA hub on the network. It answers the probe, the identity query and what a device asks as it starts; any other
// request gets an error at once, unless a test has provided for it.
//
// The hub and the host's event socket use the same port, so each hub claims a loopback subnet that no other test has:
// connect to Address(), and bind the event socket to HostAddress().
class FakeVexaHub {
 public:
  static constexpr std::uint16_t Port = 50024;

  // Handlers run on the hub's thread and may call the hub. They return the datagrams to send back, if any.
  using Datagrams = std::vector<utilities::Bytes>;
  using RequestHandler = std::function<Datagrams(const WireRequest&)>;
  using DatagramHandler = std::function<std::optional<Datagrams>(utilities::ByteView)>;

  explicit FakeVexaHub(const VexaUnit& unit = {});
  ~FakeVexaHub();

  std::string Address() const { return subnet_ + "2"; }
  std::string HostAddress() const { return subnet_ + "1"; }

  // A property: a get gives the value, and a set replaces it.
  void Serve(std::uint8_t category, std::uint8_t function, utilities::Bytes value);
  utilities::Bytes ValueOf(std::uint8_t category, std::uint8_t function) const;

  // Takes over the tagged requests for one property.
  void Handle(std::uint8_t category, std::uint8_t function, RequestHandler handler);

  // Sees every datagram first, block transfers included, and returns nothing to leave one to the hub.
  void Intercept(DatagramHandler handler);

  // The hub as it describes itself from now on, and what is on its ports 0 to 5.
  void Become(const VexaUnit& unit);
  void Attach(int port, const VexaUnit& unit);
  void Detach(int port);

  // A silent hub takes no notice of anything, like one that is restarting.
  void SetSilent(bool silent) { silent_ = silent; }

  // The next `count` replies to these requests, or all of them if it is Always, go out `delay` late; or never, if it
  // is Lost, though the requests still take effect. A count of 0 takes the fault back.
  static constexpr std::chrono::milliseconds Lost{-1};
  static constexpr int Always = -1;
  void HoldBack(std::uint8_t category, std::uint8_t function, std::chrono::milliseconds delay, int count = 1);

  // From now on the probe and the identity query are answered this late.
  void AnswerProbesAfter(std::chrono::milliseconds delay);

  // The hub's own microphones. A set of them toggles, whatever it asks for.
  bool IsMuted() const;

  // The tagged requests so far, without the identity queries.
  std::vector<WireRequest> Requests() const;

  // How many empty datagrams have come. Events go to the sender of the last one.
  int Greetings() const;
  void PushEvent(std::uint8_t category, std::uint8_t function, const utilities::Bytes& value);
  void PushDatagram(utilities::ByteView datagram);

  // Sends to the host's event socket from another port, and by default from another address.
  void PushFromElsewhere(utilities::ByteView datagram, bool sameAddress = false);

 private:
  using Key = std::pair<std::uint8_t, std::uint8_t>;
  using Clock = std::chrono::steady_clock;

  struct Delay {
    std::chrono::milliseconds length;
    int count;
  };

  struct Outgoing {
    Clock::time_point due;
    utilities::Bytes datagram;
    LoopbackAddress to;
  };

  void ClaimSubnet();
  void Run();
  void Reply(utilities::ByteView request, const Datagrams& replies, const LoopbackAddress& to);
  std::chrono::milliseconds TakeDelay(utilities::ByteView request);
  void SendLater();
  Datagrams Answer(utilities::ByteView datagram);
  Datagrams AnswerRequest(const WireRequest& request);
  std::optional<utilities::Bytes> Apply(const WireRequest& request);
  void PushFrom(LoopbackSocket& socket, utilities::ByteView datagram) const;

  std::string subnet_;  // With its final dot.
  std::unique_ptr<LoopbackSocket> socket_;

  mutable std::mutex mutex_;  // Guards the members from here to greetings_. Never held around a handler.
  VexaUnit unit_;
  std::map<int, VexaUnit> ports_;
  std::map<Key, utilities::Bytes> values_;
  std::map<Key, RequestHandler> handlers_;
  std::vector<DatagramHandler> interceptors_;
  std::vector<WireRequest> requests_;
  std::vector<LoopbackAddress> greetings_;
  std::map<Key, Delay> delays_;
  std::chrono::milliseconds probeDelay_{};
  bool muted_ = false;

  std::mutex outboxMutex_;  // Guards outbox_.
  std::condition_variable outboxChanged_;
  std::vector<Outgoing> outbox_;

  std::atomic<bool> silent_ = false;
  std::atomic<bool> stop_ = false;
  std::thread thread_;
  std::thread sender_;
};

}  // namespace zelmar::test
