#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "support/Peers/LoopbackSocket.h"

namespace zelmar::test {

// A mock device server on a free loopback port. It keeps device documents, holds each client to the state of its
// session, and lets a client carry its session over to a new connection, with its device still open unless told
// otherwise.
class FakeMockServer {
 public:
  static constexpr char Address[] = "127.0.0.1";
  static constexpr char Token[] = "{5ec2e701-0002-0003-0405-060708090a0b}";

  enum class Fault {
    None,
    Pieces,   // The reply comes a few bytes at a time.
    Late,     // The request is carried out, but its reply waits for ReleaseLateReply.
    Lost,     // The request is carried out, and no reply follows.
    Vanish,   // The request is carried out, and the connection ends before the reply.
    Cut,      // The request is carried out, and the connection ends halfway through the reply.
    Abandon,  // The request is carried out and answered, and then the server closes the device of its session.
    Twice,    // The request is carried out and answered, and the reply is sent again after the delay of RepeatAfter.
    // The request is carried out, and its reply waits for ReleaseLateReply. It then goes to the connection on which
    // the client sent its latest request, since the server ties a reply to the session rather than the connection.
    LateOnNewest,
    Garbage,  // These take the place of carrying out the request.
    Silence,
    HangUp,
    Refuse,   // The session's status CommandFailed.
    Decline,  // A device's result MockGetError for a query, MockSetError for a change; else as Refuse.
  };

  // How a request is refused that does not fit the state of its session, or that names no session. The protocol
  // wants a reply in the client's state; some servers answer in their own.
  enum class Refusals { InClientsState, InOwnState };

  FakeMockServer();
  ~FakeMockServer();

  std::string Port() const { return std::to_string(listener_->Address().port); }

  // Both return the device's id as text. The first makes a device with its factory values, except that a VEXA
  // device gets the API version that the newest properties need.
  std::string AddDevice(const std::string& type, const std::string& buildType = "release");
  std::string AddDocument(const nlohmann::json& document, bool usbConnected = true);
  void RemoveDevice(const std::string& id);
  nlohmann::json Document(const std::string& id) const;

  // The faults of the next requests, in order. Requests that lack the text `trigger` are spared.
  void Misbehave(std::vector<Fault> faults, std::string trigger = {});

  // The same for the requests of one command of the session, made in one state of it.
  void MisbehaveOn(std::uint32_t state, std::uint32_t command, std::vector<Fault> faults);

  // The same for the requests that change the value at `path` of a device's document (its keys joined by '\\'), as a
  // set does: a fault that carries out the request has then done the set's work.
  void MisbehaveOnWrites(std::string path, std::vector<Fault> faults);

  void SetRefusals(Refusals refusals) { refusals_ = refusals; }

  // From now on, the device that a session holds open is closed when the connection of its client ends.
  void CloseDevicesOnHangUp() { closesOnHangUp_ = true; }

  // From now on, the sessions open now have every closing of a device refused. Later sessions are spared.
  void RefuseClosingsOfPresentSessions();

  std::size_t FaultsLeft() const;
  void ReleaseLateReply() { ++releases_; }

  // The delay before a reply is sent again, 30 ms unless set.
  void RepeatAfter(std::chrono::milliseconds delay) { repeatDelay_ = delay; }

  // The replies kept back for their client's newest connection that have not been sent yet.
  std::size_t RepliesOwed() const;

  // Lets a test alter the next reply.
  void EditNextReply(std::function<void(utilities::Bytes&)> edit);

  // Answers one operation on a device with a fixed frame. The audio operations have no other answer.
  void Script(std::uint8_t operation, utilities::Bytes replyFrame);

  // Every request so far as it came, and the frames of those among them that went to a device.
  std::vector<utilities::Bytes> Requests() const;
  std::vector<utilities::Bytes> DeviceRequests() const;

  // Resets the connections that are open, and returns once they have gone.
  void ResetConnections();

  // As after a restart of the server: the connections end, and the sessions are forgotten. The devices stay.
  void Restart();

  int ConnectionsAccepted() const { return accepted_; }

 private:
  struct Device;

  struct Session {
    std::uint32_t state = 1;
    std::shared_ptr<Device> device;
  };

  // A reply kept back for the newest connection of a client.
  struct OwedReply {
    utilities::Bytes clientId;
    utilities::Bytes reply;
  };

  void Listen();
  void Serve(LoopbackSocket& socket, int connection);
  void SendOwedReplies(LoopbackSocket& socket, int connection);
  void CloseDevicesOf(const std::vector<utilities::Bytes>& clientIds);

  // False to end the connection.
  bool Respond(LoopbackSocket& socket, const utilities::Bytes& request, const utilities::Bytes& clientId);

  // These run with mutex_ held.
  utilities::Bytes Answer(const utilities::Bytes& request, Fault fault);
  utilities::Bytes AnswerCommand(Session& session, std::uint32_t command, utilities::ByteView payload);
  utilities::Bytes AnswerDeviceRequest(Device& device, utilities::ByteView frame);

  const std::unique_ptr<LoopbackSocket> listener_;

  mutable std::mutex mutex_;  // Guards the members from here to edit_.
  std::map<std::string, std::shared_ptr<Device>> devices_;
  int devicesAdded_ = 0;
  std::map<utilities::Bytes, Session> sessions_;  // By client id.
  std::set<utilities::Bytes> unclosable_;         // Client ids.
  std::map<std::uint8_t, utilities::Bytes> scripted_;
  std::vector<utilities::Bytes> requests_;
  std::vector<utilities::Bytes> deviceRequests_;
  std::deque<Fault> faults_;
  std::string trigger_;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> triggerCommand_;  // State and command.
  std::optional<std::string> writtenPath_;
  std::function<void(utilities::Bytes&)> edit_;
  std::map<utilities::Bytes, int> newestConnections_;  // By client id: the one of its latest request.
  std::deque<OwedReply> owed_;

  std::atomic<Refusals> refusals_ = Refusals::InClientsState;
  std::atomic<bool> closesOnHangUp_ = false;
  std::atomic<int> releases_ = 0;
  std::atomic<std::chrono::milliseconds> repeatDelay_ = std::chrono::milliseconds(30);
  std::atomic<int> accepted_ = 0;
  std::atomic<int> ended_ = 0;
  std::atomic<bool> resetting_ = false;
  std::atomic<bool> stop_ = false;
  std::thread thread_;
};

}  // namespace zelmar::test
