/*
 * Lets a test script start a fake mock server or a fake hub in this process and steer it through a
 * JavaScript object. A start function makes a Peer, which creates the fake together with its
 * object, and binds handlers to that object by name. A script's call then runs from the bound
 * closure to the handler, which reads the arguments and calls the fake. The closures share
 * ownership of the fake, so it goes on running after the start function has returned, and `stop`
 * destroys it for all of them at once.
 */
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "addon/JsValues.h"
#include "support/Peers/FakeMockServer.h"
#include "support/Peers/FakeVexaHub.h"
#include "support/Services/TestLinkSettings.h"
#include "support/addon/Control.h"
#include "support/addon/ControlValues.h"

namespace zelmar::test {
namespace {

using addon::ReadInt32;
using addon::ReadString;
using Call = const Napi::CallbackInfo&;

// A running fake, and the JavaScript object that drives it. After the object's `stop`, its methods throw.
template <typename Fake>
class Peer {
 public:
  // The closure copies the shared pointer and not the Peer, which is only a local of the start
  // function. Resetting an empty optional does nothing, so a second `stop` is harmless.
  explicit Peer(Napi::Env env) : object_(Napi::Object::New(env)) {
    object_.Set("stop", Napi::Function::New(env, [fake = fake_](Call) { fake->reset(); }));
  }

  const Fake* operator->() const { return &fake_->value(); }
  Napi::Object Object() const { return object_; }

  // `method` takes the fake and the call.
  template <typename Method>
  void Define(const char* name, Method method) const {
    // Each closure owns a copy of the pointer and looks into the optional again at every call.
    // After `stop`, value() throws std::bad_optional_access, so a handler never sees a destroyed
    // fake. The handler's result is passed on, be it void or a JavaScript value.
    const auto bound = [fake = fake_, method](Call info) { return method(fake->value(), info); };
    object_.Set(name, Napi::Function::New(object_.Env(), bound, name));
  }

 private:
  // The optional lets `stop` end the fake while closures still hold the pointer; a bare shared
  // pointer would keep it running until the last of them was collected. std::in_place builds the
  // fake where it stays, so its type need not be movable.
  const std::shared_ptr<std::optional<Fake>> fake_ = std::make_shared<std::optional<Fake>>(std::in_place);
  const Napi::Object object_;
};

// Reads the faults from the second argument on, as the first one is the caller's trigger, path or
// request. Order and repeats are kept: ("x", "late", "none", "late") gives Late, None, Late. With
// no further arguments the list is empty.
std::vector<FakeMockServer::Fault> ReadFaults(Call info) {
  using enum FakeMockServer::Fault;
  const std::map<std::string, FakeMockServer::Fault> named{{"none", None},       {"pieces", Pieces},
                                                           {"late", Late},       {"lost", Lost},
                                                           {"cut", Cut},         {"garbage", Garbage},
                                                           {"silence", Silence}, {"hang-up", HangUp},
                                                           {"refuse", Refuse},   {"decline", Decline},
                                                           {"vanish", Vanish},   {"abandon", Abandon},
                                                           {"twice", Twice},     {"late-on-newest", LateOnNewest}};
  std::vector<FakeMockServer::Fault> faults;
  for (std::size_t index = 1; index < info.Length(); ++index) {
    // An unknown name makes at() throw std::out_of_range, so a misspelt fault ends the call before
    // the server has been given anything.
    faults.push_back(named.at(ReadString(info[index])));
  }
  return faults;
}

// misbehave(trigger, ...faults)
void Misbehave(FakeMockServer& server, Call info) { server.Misbehave(ReadFaults(info), ReadString(info[0])); }

// misbehaveOn('open-device' | 'close-device', ...faults)
void MisbehaveOn(FakeMockServer& server, Call info) {
  constexpr std::uint32_t SessionOpen = 2;
  constexpr std::uint32_t DeviceOpen = 4;
  constexpr std::uint32_t OpenDevice = 9;
  constexpr std::uint32_t CloseDevice = 0;
  // One flag picks both numbers, so that they stay a matching pair: "open-device" gives 2 and 9,
  // any other text 4 and 0.
  const bool opening = ReadString(info[0]) == "open-device";
  server.MisbehaveOn(opening ? SessionOpen : DeviceOpen, opening ? OpenDevice : CloseDevice, ReadFaults(info));
}

// misbehaveOnWrites(path, ...faults): for the changes of the value at that path of a device's document.
void MisbehaveOnWrites(FakeMockServer& server, Call info) {
  server.MisbehaveOnWrites(ReadString(info[0]), ReadFaults(info));
}

// refuseIn('client' | 'server'): the state that the server's refusals carry, its client's by default.
void RefuseIn(FakeMockServer& server, Call info) {
  using enum FakeMockServer::Refusals;
  // Any text other than "server" selects InClientsState.
  server.SetRefusals(ReadString(info[0]) == "server" ? InOwnState : InClientsState);
}

// startMockServer(): the object is also the argument for `addMockServerSession`. addDevice(type, buildType =
// "release").
Napi::Value StartMockServer(Call start) {
  using Server = FakeMockServer;
  const Peer<Server> peer(start.Env());
  peer.Object().Set("address", Server::Address);
  // Read once from the running fake, so the number can still be read from the object after `stop`.
  peer.Object().Set("port", peer->Port());
  peer.Object().Set("session", Server::Token);

  peer.Define("addDevice", [](Server& server, Call info) {
    const std::string buildType = info.Length() > 1 ? ReadString(info[1]) : "release";
    return Napi::String::New(info.Env(), server.AddDevice(ReadString(info[0]), buildType));
  });
  peer.Define("removeDevice", [](Server& server, Call info) { server.RemoveDevice(ReadString(info[0])); });
  peer.Define("restart", [](Server& server, Call) { server.Restart(); });
  peer.Define("document", [](Server& server, Call info) {
    // Going through JSON text gives the script an object of its own; changing it does not touch
    // the server's document.
    return addon::ParseJson(info.Env(), server.Document(ReadString(info[0])).dump());
  });
  peer.Define("misbehave", Misbehave);
  peer.Define("misbehaveOn", MisbehaveOn);
  peer.Define("misbehaveOnWrites", MisbehaveOnWrites);
  peer.Define("refuseIn", RefuseIn);
  peer.Define("closeDevicesOnHangUp", [](Server& server, Call) { server.CloseDevicesOnHangUp(); });
  peer.Define("refuseClosingsOfPresentSessions",
              [](Server& server, Call) { server.RefuseClosingsOfPresentSessions(); });
  peer.Define("faultsLeft",
              [](Server& server, Call info) { return Napi::Value::From(info.Env(), server.FaultsLeft()); });
  peer.Define("releaseLateReply", [](Server& server, Call) { server.ReleaseLateReply(); });
  peer.Define("repeatAfter",
              [](Server& server, Call info) { server.RepeatAfter(std::chrono::milliseconds(ReadInt32(info[0]))); });
  peer.Define("repliesOwed",
              [](Server& server, Call info) { return Napi::Value::From(info.Env(), server.RepliesOwed()); });
  peer.Define("connectionsAccepted",
              [](Server& server, Call info) { return Napi::Value::From(info.Env(), server.ConnectionsAccepted()); });
  return peer.Object();
}

// attach(port, 'bar' | 'pod', name)
void Attach(FakeVexaHub& hub, Call info) {
  // Any text other than "bar" attaches a pod.
  const VexaUnit::Kind kind = ReadString(info[1]) == "bar" ? VexaUnit::AudioBar : VexaUnit::MicPod;
  hub.Attach(ReadInt32(info[0]), {.kind = kind, .name = ReadString(info[2])});
}

// acknowledge(category, function, value): these requests get a reply from now on, with the value if there is one.
void Acknowledge(FakeVexaHub& hub, Call info) {
  // The number of arguments decides, so leaving out the third one gives a reply with an empty
  // value.
  const utilities::Bytes value = info.Length() > 2 ? ReadBuffer(info[2]) : utilities::Bytes();
  // The handler runs for later requests, when this call is long over, so it holds its own copy of
  // the value and nothing of `info`.
  hub.Handle(ReadByte(info[0]), ReadByte(info[1]),
             [value](const WireRequest& request) { return FakeVexaHub::Datagrams{ValueReply(request, value)}; });
}

// holdBack(category, function, ms | 'lost', count = 1 | 'always'): the next replies to these requests are late or lost.
void HoldBack(FakeVexaHub& hub, Call info) {
  const auto delay = info[2].IsString() ? FakeVexaHub::Lost : std::chrono::milliseconds(ReadInt32(info[2]));
  // The argument's type selects the meaning, whatever the text says. (1, 2, 50) delays one reply
  // by 50 ms, (1, 2, 'lost', 3) loses three, and text in fourth place means Always.
  const int count = info.Length() < 4 ? 1 : info[3].IsString() ? FakeVexaHub::Always : ReadInt32(info[3]);
  hub.HoldBack(ReadByte(info[0]), ReadByte(info[1]), delay, count);
}

// payloads(category, function): those of these requests so far.
Napi::Value Payloads(FakeVexaHub& hub, Call info) {
  // This is a copy, so the filtering below leaves the hub's own record whole and a later call can
  // ask for other requests. A request stays only if both category and function match, and those
  // that stay keep their order.
  std::vector<WireRequest> requests = hub.Requests();
  std::erase_if(requests, [&info](const WireRequest& request) {
    return request.category != ReadByte(info[0]) || request.function != ReadByte(info[1]);
  });
  return addon::MakeArray(info.Env(), requests,
                          [&info](const WireRequest& request) { return MakeBuffer(info.Env(), request.payload); });
}

// startHub(): the next manager to be initialised looks for its UDP device there.
Napi::Value StartHub(Call start) {
  using Hub = FakeVexaHub;
  const Peer<Hub> peer(start.Env());
  // The hub has to exist first, since both addresses are asked of it. The settings are replaced as
  // a whole, with the port left at its default.
  SetLinkSettings({.deviceAddresses = {peer->Address()}, .eventBindHost = peer->HostAddress()});

  peer.Define("attach", Attach);
  peer.Define("acknowledge", Acknowledge);
  peer.Define("payloads", Payloads);
  peer.Define("setSilent", [](Hub& hub, Call info) { hub.SetSilent(info[0].ToBoolean()); });
  peer.Define("holdBack", HoldBack);
  peer.Define("answerProbesAfter",
              [](Hub& hub, Call info) { hub.AnswerProbesAfter(std::chrono::milliseconds(ReadInt32(info[0]))); });
  peer.Define("isMuted", [](Hub& hub, Call info) { return Napi::Boolean::New(info.Env(), hub.IsMuted()); });
  peer.Define("greetings", [](Hub& hub, Call info) { return Napi::Value::From(info.Env(), hub.Greetings()); });
  peer.Define("push", [](Hub& hub, Call info) { hub.PushDatagram(ReadBuffer(info[0])); });
  peer.Define("pushFromElsewhere", [](Hub& hub, Call info) { hub.PushFromElsewhere(ReadBuffer(info[0])); });
  return peer.Object();
}

// hubEvent(category, function, value): the datagram of that event.
Napi::Value HubEvent(Call info) {
  // Needs no running hub. The resulting Buffer can be given to a hub's `push` or
  // `pushFromElsewhere`.
  return MakeBuffer(info.Env(), UcpEvent(ReadByte(info[0]), ReadByte(info[1]), ReadBuffer(info[2])));
}

// These are constructed as the module loads, before its entry function asks Control::All for the
// `controls` object.
const Control StartMockServerControl{"startMockServer", StartMockServer};
const Control StartHubControl{"startHub", StartHub};
const Control HubEventControl{"hubEvent", HubEvent};

}  // namespace
}  // namespace zelmar::test
