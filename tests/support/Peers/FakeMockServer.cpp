#include "support/Peers/FakeMockServer.h"

#include <algorithm>
#include <chrono>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "Protocol/Mock/DefaultDocument.h"
#include "Protocol/Mock/DynamicProperties.h"
#include "Protocol/Mock/MockDocument.h"
#include "Utilities/ByteReader.h"
#include "Utilities/ByteWriter.h"
#include "Utilities/Format.h"

namespace zelmar::test {
namespace {

using namespace std::chrono_literals;
using namespace protocol::channel;
using nlohmann::json;
using utilities::AsText;
using utilities::ByteReader;
using utilities::Bytes;
using utilities::ByteView;
using utilities::ByteWriter;
using utilities::ToBytes;

constexpr std::uint8_t TokenBytes[] = {0x01, 0xE7, 0xC2, 0x5E, 2, 0, 3, 0, 4, 5, 6, 7, 8, 9, 10, 11};
constexpr char ServerId[] = "the fake server!";

enum State : std::uint32_t { Unknown = 0, Initialized = 1, SessionOpen = 2, DeviceOpen = 4 };
enum Status : std::uint32_t {
  Ok = 0,
  InvalidCommand = 10,
  TokenNotFound = 12,
  InvalidSession = 14,
  DeviceIdNotFound = 17,
  CommandFailed = 18,
};
enum SessionCommand : std::uint32_t { GetDevices = 1, OpenSession = 3, OpenDevice = 9 };
enum DeviceCommand : std::uint32_t { CloseDevice = 0, DeviceRequest = 1 };
enum Operation {
  HasDynamicProperty = 1,
  HasDefaultDynamicProperty = 2,
  GetDynamicPropertyValue = 3,
  GetString = 4,
  GetInt = 5,
  GetUInt64 = 6,
  Exists = 7,
  DefaultExists = 8,
  ResetToDefaults = 33,
  ResetToDefault = 34,
  SetString = 35,
  SetInt = 36,
  SetInt64 = 37,
  ResetMatchingToDefault = 38,
  SetArrayElementValue = 39,
  RestartDevice = 40,
};
enum Result : std::uint8_t { Success = 0, OpNotImplemented = 132, MockGetError = 134, MockSetError = 135 };

// The size of the request that the bytes begin with, as far as they tell it.
std::size_t RequestSize(ByteView bytes, bool initialization) {
  ByteReader in(bytes);
  const std::uint32_t state = in.Skip(4).U32Le();
  if (initialization) {
    return 36;
  }
  return state == Initialized ? 44 : 32 + in.Skip(20).U32Le();
}

// Only there do sixteen zeros follow the client's id.
bool IsInitialization(ByteView bytes) { return bytes.size() == 36 && std::ranges::count(bytes.subspan(20), 0) == 16; }

bool IsCommand(ByteView request, std::pair<std::uint32_t, std::uint32_t> stateAndCommand) {
  ByteReader in(request);
  const std::uint32_t state = in.Skip(4).U32Le();
  return state == stateAndCommand.first && in.Skip(16).U32Le() == stateAndCommand.second;
}

// Whether the request asks the device to change the value at this path of its document.
bool IsWriteAt(ByteView request, std::string_view path) {
  ByteReader in(request);
  const std::uint32_t state = in.Skip(4).U32Le();
  const std::uint32_t command = in.Skip(16).U32Le();
  const std::uint8_t operation = in.Skip(4).U8();
  const std::uint32_t textSize = in.U32Be();
  const std::string_view text = AsText(in.Skip(4).Take(textSize));
  return in.Ok() && state == DeviceOpen && command == DeviceRequest && operation >= ResetToDefaults && text == path;
}

Bytes Reply(std::uint32_t state, Status status, std::uint32_t type, ByteView body = {}) {
  return ByteWriter().Append("QRTC").Append(ServerId).U32Le(state).U32Le(status).U32Le(type).Append(body).Take();
}

KeyPath SplitPath(const std::string& text) {
  KeyPath path;
  std::istringstream keys(text);
  for (std::string key; std::getline(keys, key, '\\');) {
    path.push_back(key);
  }
  return path;
}

// The text is path\array[index]\elementPath.
bool SetArrayElement(const std::string& text, json& document, const std::string& value) {
  const std::size_t open = text.find('[');
  const std::size_t close = text.find("]\\");
  if (open == std::string::npos || close == std::string::npos) {
    return false;
  }
  KeyPath path = SplitPath(text.substr(0, open));
  const std::string arrayKey = path.back();
  path.pop_back();
  return MockDocumentSetArrayElementValue(path, arrayKey, std::stoi(text.substr(open + 1)),
                                          SplitPath(text.substr(close + 2)), document, value);
}

}  // namespace

struct FakeMockServer::Device {
  Bytes Record() const {
    const auto usbId = [this](const char* key) { return MockDocumentGetInt({"state", key}, document); };
    ByteWriter out;
    out.Append(id).U8(usbConnected ? 0 : 1).Append(document.value("type", "")).PadTo(49);
    out.Append(document.value("buildType", "")).PadTo(145);
    return out.U16Le(usbId("vid")).U16Le(usbId("pid")).PadTo(181).Take();
  }

  const json& Defaults() {
    if (!defaults) {
      defaults = MakeDefaultDocument(document).value_or(json::object());
    }
    return *defaults;
  }

  // Both give nothing for an operation that they do not know.
  std::optional<Bytes> Query(int operation, const std::string& text) {
    const KeyPath path = SplitPath(text);
    switch (operation) {
      case HasDynamicProperty:
        return Bytes{MockDocumentHasDynamicProperty(text, document)};
      case HasDefaultDynamicProperty:
        return Bytes{MockDocumentHasDynamicProperty(text, Defaults())};
      case GetDynamicPropertyValue:
        return MockDocumentEvaluateDynamicProperty(text, document);
      case GetString:
        return ToBytes(MockDocumentGetString(path, document));
      case GetInt:
        return ByteWriter().I32Le(MockDocumentGetInt(path, document)).Take();
      case GetUInt64:
        return ByteWriter().U64Le(MockDocumentGetUInt64(path, document)).Take();
      case Exists:
        return Bytes{static_cast<std::uint8_t>(MockDocumentExists(path, document))};
      case DefaultExists:
        return Bytes{static_cast<std::uint8_t>(MockDocumentExists(path, Defaults()))};
      default:
        return std::nullopt;
    }
  }

  std::optional<bool> Change(int operation, const std::string& text, ByteView data) {
    const KeyPath path = SplitPath(text);
    const std::string dataText(AsText(data));
    switch (operation) {
      case ResetToDefaults:
      case ResetToDefault:
        return MockDocumentResetToDefault(path, document, Defaults());
      case SetString:
        return MockDocumentSetString(path, document, dataText);
      case SetInt:
        return MockDocumentSetInt(path, document, ByteReader(data).I32Le());
      case SetInt64:
        return MockDocumentSetInt64(path, document, ByteReader(data).I64Le());
      case ResetMatchingToDefault:
        return MockDocumentResetMatchingToDefault(path, dataText, document, Defaults());
      case SetArrayElementValue:
        return SetArrayElement(text, document, dataText);
      case RestartDevice:
        return true;
      default:
        return std::nullopt;
    }
  }

  Bytes id;
  json document;
  bool usbConnected = true;
  std::optional<json> defaults;
};

FakeMockServer::FakeMockServer() : listener_(LoopbackSocket::ListenTcp()), thread_([this] { Listen(); }) {}

FakeMockServer::~FakeMockServer() {
  stop_ = true;
  thread_.join();
}

std::string FakeMockServer::AddDevice(const std::string& type, const std::string& buildType) {
  json document = MakeDefaultDocument({{"type", type}, {"buildType", buildType}}).value();
  if (IsVexaType(type)) {
    document["state"]["apiCompatVer"] = {{"Ver", 7}, {"CompatVer", 1}};
  }
  return AddDocument(document);
}

std::string FakeMockServer::AddDocument(const json& document, bool usbConnected) {
  const std::lock_guard lock(mutex_);
  const int number = ++devicesAdded_;
  const std::string id = utilities::Format("{%08x-0000-0000-0000-000000000000}", number);
  devices_[id] = std::make_shared<Device>(Device{ByteWriter().U32Le(number).PadTo(16).Take(), document, usbConnected});
  return id;
}

void FakeMockServer::RemoveDevice(const std::string& id) {
  const std::lock_guard lock(mutex_);
  devices_.erase(id);
}

json FakeMockServer::Document(const std::string& id) const {
  const std::lock_guard lock(mutex_);
  return devices_.at(id)->document;
}

void FakeMockServer::Misbehave(std::vector<Fault> faults, std::string trigger) {
  const std::lock_guard lock(mutex_);
  faults_.assign(faults.begin(), faults.end());
  trigger_ = std::move(trigger);
  triggerCommand_.reset();
  writtenPath_.reset();
}

void FakeMockServer::MisbehaveOn(std::uint32_t state, std::uint32_t command, std::vector<Fault> faults) {
  const std::lock_guard lock(mutex_);
  faults_.assign(faults.begin(), faults.end());
  triggerCommand_ = {state, command};
  writtenPath_.reset();
}

void FakeMockServer::MisbehaveOnWrites(std::string path, std::vector<Fault> faults) {
  const std::lock_guard lock(mutex_);
  faults_.assign(faults.begin(), faults.end());
  trigger_.clear();
  triggerCommand_.reset();
  writtenPath_ = std::move(path);
}

void FakeMockServer::RefuseClosingsOfPresentSessions() {
  const std::lock_guard lock(mutex_);
  for (const auto& [clientId, session] : sessions_) {
    unclosable_.insert(clientId);
  }
}

std::size_t FakeMockServer::FaultsLeft() const {
  const std::lock_guard lock(mutex_);
  return faults_.size();
}

void FakeMockServer::EditNextReply(std::function<void(Bytes&)> edit) {
  const std::lock_guard lock(mutex_);
  edit_ = std::move(edit);
}

void FakeMockServer::Script(std::uint8_t operation, Bytes replyFrame) {
  const std::lock_guard lock(mutex_);
  scripted_[operation] = std::move(replyFrame);
}

std::size_t FakeMockServer::RepliesOwed() const {
  const std::lock_guard lock(mutex_);
  return owed_.size();
}

std::vector<Bytes> FakeMockServer::Requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<Bytes> FakeMockServer::DeviceRequests() const {
  const std::lock_guard lock(mutex_);
  return deviceRequests_;
}

void FakeMockServer::ResetConnections() {
  resetting_ = true;
  while (ended_ != accepted_) {
    std::this_thread::sleep_for(1ms);
  }
  resetting_ = false;
}

void FakeMockServer::Restart() {
  {
    const std::lock_guard lock(mutex_);
    sessions_.clear();
  }
  ResetConnections();
}

void FakeMockServer::Listen() {
  std::vector<std::jthread> connections;
  while (!stop_) {
    if (auto accepted = listener_->Accept()) {
      const int connection = ++accepted_;
      connections.emplace_back([this, connection, socket = std::move(accepted)]() mutable {
        Serve(*socket, connection);
        socket.reset();
        ++ended_;
      });
    }
  }
}

void FakeMockServer::Serve(LoopbackSocket& socket, int connection) {
  std::vector<Bytes> clients;  // Those that sent requests over this connection.
  Bytes request;
  bool ended = false;
  while (!ended && !stop_ && !resetting_) {
    SendOwedReplies(socket, connection);
    const auto received = socket.Receive();
    if (!received) {
      continue;
    }
    ended = received->bytes.empty();
    request.insert(request.end(), received->bytes.begin(), received->bytes.end());
    if (!ended && request.size() >= RequestSize(request, IsInitialization(request))) {
      clients.push_back(ToBytes(ByteView(request).subspan(IsInitialization(request) ? 4 : 8, 16)));
      {
        const std::lock_guard lock(mutex_);
        newestConnections_[clients.back()] = connection;
      }
      ended = !Respond(socket, std::exchange(request, {}), clients.back());
    }
  }
  // When it is the server that ends the connection, this is done before the client can see that, or come back.
  if (closesOnHangUp_) {
    CloseDevicesOf(clients);
  }
  if (!ended) {
    socket.ResetOnClose();
  }
}

void FakeMockServer::CloseDevicesOf(const std::vector<Bytes>& clientIds) {
  const std::lock_guard lock(mutex_);
  for (const Bytes& id : clientIds) {
    if (const auto found = sessions_.find(id); found != sessions_.end() && found->second.state == DeviceOpen) {
      found->second = {SessionOpen};
    }
  }
}

void FakeMockServer::SendOwedReplies(LoopbackSocket& socket, int connection) {
  std::unique_lock lock(mutex_);
  while (!owed_.empty() && releases_ > 0 && newestConnections_[owed_.front().clientId] == connection) {
    --releases_;
    const Bytes reply = owed_.front().reply;
    lock.unlock();
    socket.Send(reply);
    lock.lock();
    owed_.pop_front();  // Only once sent, so that a test that waits for RepliesOwed finds the bytes on their way.
  }
}

bool FakeMockServer::Respond(LoopbackSocket& socket, const Bytes& request, const Bytes& clientId) {
  std::unique_lock lock(mutex_);
  requests_.push_back(request);
  Fault fault = Fault::None;
  const bool triggered = triggerCommand_ ? !IsInitialization(request) && IsCommand(request, *triggerCommand_)
                         : writtenPath_  ? !IsInitialization(request) && IsWriteAt(request, *writtenPath_)
                                         : AsText(request).find(trigger_) != std::string_view::npos;
  if (!faults_.empty() && triggered) {
    fault = faults_.front();
    faults_.pop_front();
  }
  if (fault == Fault::Silence || fault == Fault::HangUp) {
    return fault == Fault::Silence;
  }
  // More garbage than a client takes in one receive.
  Bytes reply = fault == Fault::Garbage ? Bytes(4000, 0xA5) : Answer(request, fault);
  if (const auto edit = std::exchange(edit_, nullptr)) {
    edit(reply);
  }
  if (fault == Fault::LateOnNewest) {
    owed_.push_back({clientId, std::move(reply)});
    return true;
  }
  lock.unlock();

  if (fault == Fault::Lost || fault == Fault::Vanish) {
    return fault == Fault::Lost;
  }
  if (fault == Fault::Cut) {
    socket.Send(ByteView(reply).first(reply.size() / 2));
    return false;
  }

  if (fault == Fault::Late) {
    while (releases_ == 0 && !stop_) {
      std::this_thread::sleep_for(1ms);
    }
    --releases_;
  }
  ByteReader rest(reply);
  while (fault == Fault::Pieces && rest.Remaining() > 7) {
    socket.Send(rest.Take(7));
    std::this_thread::sleep_for(1ms);
  }
  socket.Send(rest.Rest());
  if (fault == Fault::Twice) {
    std::this_thread::sleep_for(repeatDelay_.load());
    socket.Send(reply);
  }
  return true;
}

Bytes FakeMockServer::Answer(const Bytes& request, Fault fault) {
  ByteReader in(request);
  if (IsInitialization(request)) {
    const Bytes clientId = ToBytes(in.Skip(4).Take(16));
    sessions_[clientId] = {};
    return ByteWriter().Append("QRTC").Append(clientId).Append(ServerId).Take();
  }
  const std::uint32_t state = in.Skip(4).U32Le();
  const auto found = sessions_.find(ToBytes(in.Take(16)));
  const std::uint32_t command = in.U32Le();
  const bool inOwnState = refusals_ == Refusals::InOwnState;
  if (found == sessions_.end()) {
    return Reply(inOwnState ? Unknown : state, InvalidSession, command);
  }
  Session& session = found->second;
  if (state != session.state) {
    return Reply(inOwnState ? session.state : state, InvalidCommand, command);
  }
  const ByteView payload = in.Skip(state == Initialized ? 0 : 4).Rest();
  const bool toDevice = state == DeviceOpen && command == DeviceRequest && !payload.empty();
  if (fault == Fault::Decline && toDevice) {
    const std::uint8_t operation = payload.front();
    const Bytes frame{operation, operation < ResetToDefaults ? MockGetError : MockSetError};
    return Reply(state, Ok, command, ByteWriter().U32Le(frame.size()).Append(frame).View());
  }
  const bool unclosable = state == DeviceOpen && command == CloseDevice && unclosable_.contains(found->first);
  if (fault == Fault::Refuse || fault == Fault::Decline || unclosable) {
    return Reply(state, CommandFailed, command);
  }
  Bytes reply = AnswerCommand(session, command, payload);
  if (fault == Fault::Abandon && session.state == DeviceOpen) {
    session = {SessionOpen};
  }
  return reply;
}

Bytes FakeMockServer::AnswerCommand(Session& session, std::uint32_t command, ByteView payload) {
  const std::uint32_t state = session.state;
  ByteWriter body;
  if (state == Initialized && command == OpenSession) {
    if (!std::ranges::equal(payload, TokenBytes)) {
      return Reply(state, TokenNotFound, command);
    }
    session.state = SessionOpen;
  } else if (state == SessionOpen && command == GetDevices) {
    body.U32Le(devices_.size());
    for (const auto& [id, device] : devices_) {
      body.Append(device->Record());
    }
  } else if (state == SessionOpen && command == OpenDevice) {
    const auto found = std::ranges::find_if(
        devices_, [&](const auto& entry) { return std::ranges::equal(entry.second->id, payload); });
    if (found == devices_.end()) {
      return Reply(state, DeviceIdNotFound, command);
    }
    session = {DeviceOpen, found->second};
    body.Append(session.device->Record());
  } else if (state == DeviceOpen && command == DeviceRequest) {
    if (!std::ranges::any_of(devices_, [&](const auto& entry) { return entry.second == session.device; })) {
      return Reply(state, DeviceIdNotFound, command);  // Removed while it was open.
    }
    const Bytes frame = AnswerDeviceRequest(*session.device, payload);
    body.U32Le(frame.size()).Append(frame);
  } else if (state == DeviceOpen && command == CloseDevice) {
    session = {SessionOpen};
  } else {
    return Reply(state, InvalidCommand, command);
  }
  return Reply(state, Ok, command, body.View());
}

Bytes FakeMockServer::AnswerDeviceRequest(Device& device, ByteView frame) try {
  deviceRequests_.push_back(ToBytes(frame));
  ByteReader in(frame);
  const std::uint8_t operation = in.U8();
  if (scripted_.contains(operation)) {
    return scripted_.at(operation);
  }
  const bool isQuery = operation < ResetToDefaults;
  const std::uint32_t textSize = in.U32Be();
  const std::uint32_t dataSize = isQuery ? 0 : in.U32Be();
  const std::string text(AsText(in.Take(textSize)));

  if (const auto value = device.Query(operation, text)) {
    return ByteWriter().U8(operation).U8(Success).U32Be(value->size()).Append(*value).Take();
  }
  if (const auto changed = device.Change(operation, text, in.Take(dataSize))) {
    return {operation, *changed ? Success : MockSetError};
  }
  return {operation, OpNotImplemented};
} catch (const std::exception&) {
  return {frame.front(), MockGetError};
}

}  // namespace zelmar::test
