#include "Protocol/Mock/SockChannelFacade.h"

#include <utility>

#include "Utilities/ByteReader.h"
#include "Utilities/ByteWriter.h"
#include "Utilities/Format.h"

namespace zelmar::protocol::channel {

using utilities::AsBytes;
using utilities::ByteReader;
using utilities::Bytes;
using utilities::ByteWriter;

enum class SockChannelFacade::Operation : std::uint8_t {
  HasDynamicProperty = 1,
  HasDefaultDynamicProperty = 2,
  GetDynamicPropertyValue = 3,
  GetString = 4,
  GetInt = 5,
  GetUInt64 = 6,
  Exists = 7,
  DefaultExists = 8,
  SubscribeInputAudioStream = 9,
  SubscribeOutputAudioStream = 10,
  GetAudioStreamFrames = 11,
  ResetToDefaults = 33,
  ResetToDefault = 34,
  SetString = 35,
  SetInt = 36,
  SetInt64 = 37,
  ResetMatchingToDefault = 38,
  SetArrayElementValue = 39,
  Restart = 40,
  UnsubscribeAudioStream = 41,
};

std::string SockChannelFacade::JoinKeyPath(const KeyPath& path) {
  std::string text;
  for (const std::string& key : path) {
    if (!text.empty() && !key.empty()) {
      text += '\\';
    }
    text += key;
  }
  return text;
}

namespace {

using utilities::socket_library::ResultCode;

[[noreturn]] void Fail(std::uint8_t operation, ResultCode result) {
  throw MockServerFailure(utilities::Format("The mock server did not carry out document operation %u (result %u).",
                                            static_cast<unsigned>(operation), static_cast<unsigned>(result)));
}

}  // namespace

// A text that cannot be framed is not sent, so the server has not refused anything.
Bytes SockChannelFacade::Query(Operation operation, std::string_view text) {
  auto reply = channel_.Request(static_cast<std::uint8_t>(operation), text);
  if (reply.result != ResultCode::Success && reply.result != ResultCode::InvalidProperty) {
    Fail(static_cast<std::uint8_t>(operation), reply.result);
  }
  return std::move(reply.data);
}

std::uint8_t SockChannelFacade::QueryByte(Operation operation, std::string_view text) {
  return ByteReader(Query(operation, text)).U8();
}

Bytes SockChannelFacade::QueryStream(Operation operation, std::string_view text) {
  return channel_.Request(static_cast<std::uint8_t>(operation), text).data;
}

bool SockChannelFacade::Store(Operation operation, std::string_view text, utilities::ByteView data) {
  const ResultCode result = channel_.RequestWithData(static_cast<std::uint8_t>(operation), text, data);
  if (result != ResultCode::Success) {
    Fail(static_cast<std::uint8_t>(operation), result);
  }
  return true;
}

bool SockChannelFacade::Reset(Operation operation, std::string_view text, utilities::ByteView data) {
  const ResultCode result = channel_.RequestWithData(static_cast<std::uint8_t>(operation), text, data);
  if (result != ResultCode::Success && result != ResultCode::MockSetError) {
    Fail(static_cast<std::uint8_t>(operation), result);
  }
  return result == ResultCode::Success;
}

bool SockChannelFacade::Change(Operation operation, std::string_view text, utilities::ByteView data) {
  return channel_.RequestWithData(static_cast<std::uint8_t>(operation), text, data) == ResultCode::Success;
}

void SockChannelFacade::Restart() {
  if (Open()) {
    Change(Operation::Restart);
    Close(true);
  }
}

bool SockChannelFacade::HasDynamicProperty(const std::string& key) {
  return QueryByte(Operation::HasDynamicProperty, key) != 0;
}

bool SockChannelFacade::HasDefaultDynamicProperty(const std::string& key) {
  return QueryByte(Operation::HasDefaultDynamicProperty, key) != 0;
}

Bytes SockChannelFacade::GetDynamicPropertyValue(const std::string& key) {
  return Query(Operation::GetDynamicPropertyValue, key);
}

std::string SockChannelFacade::GetString(const KeyPath& path) {
  return std::string(utilities::AsText(Query(Operation::GetString, JoinKeyPath(path))));
}

std::int32_t SockChannelFacade::GetInt(const KeyPath& path) {
  return ByteReader(Query(Operation::GetInt, JoinKeyPath(path))).I32Le();
}

std::uint64_t SockChannelFacade::GetUInt64(const KeyPath& path) {
  return ByteReader(Query(Operation::GetUInt64, JoinKeyPath(path))).U64Le();
}

ValueKind SockChannelFacade::Exists(const KeyPath& path) {
  return ValueKind{QueryByte(Operation::Exists, JoinKeyPath(path))};
}

ValueKind SockChannelFacade::DefaultExists(const KeyPath& path) {
  return ValueKind{QueryByte(Operation::DefaultExists, JoinKeyPath(path))};
}

bool SockChannelFacade::SetString(const KeyPath& path, const std::string& value) {
  return Store(Operation::SetString, JoinKeyPath(path), AsBytes(value));
}

bool SockChannelFacade::SetInt(const KeyPath& path, std::int32_t value) {
  return Store(Operation::SetInt, JoinKeyPath(path), ByteWriter().I32Le(value).View());
}

bool SockChannelFacade::SetInt64(const KeyPath& path, std::int64_t value) {
  return Store(Operation::SetInt64, JoinKeyPath(path), ByteWriter().I64Le(value).View());
}

bool SockChannelFacade::SetArrayElementValue(const KeyPath& path, const std::string& arrayKey, std::uint32_t index,
                                             const KeyPath& elementPath, const std::string& value) {
  std::string text = JoinKeyPath(path);
  if (!arrayKey.empty()) {
    text += '\\' + arrayKey + '[' + std::to_string(index) + ']';
  }
  if (!elementPath.empty()) {
    text += '\\' + JoinKeyPath(elementPath);
  }
  return Store(Operation::SetArrayElementValue, text, AsBytes(value));
}

void SockChannelFacade::ResetToDefaults() { Reset(Operation::ResetToDefaults); }

bool SockChannelFacade::ResetToDefault(const KeyPath& path) {
  return Reset(Operation::ResetToDefault, JoinKeyPath(path));
}

bool SockChannelFacade::ResetMatchingToDefault(const KeyPath& path, const std::string& keyPart) {
  return Reset(Operation::ResetMatchingToDefault, JoinKeyPath(path), AsBytes(keyPart));
}

Bytes SockChannelFacade::SubscribeInputAudioStream(utilities::ByteView request) {
  std::string text;
  for (const std::uint8_t byte : request) {
    text += std::to_string(byte) + ' ';
  }
  return QueryStream(Operation::SubscribeInputAudioStream, text);
}

Bytes SockChannelFacade::SubscribeOutputAudioStream(std::uint32_t first, const std::array<std::uint32_t, 3>& format) {
  std::string text = std::to_string(first);
  for (const std::uint32_t word : format) {
    text += '/' + std::to_string(word);
  }
  return QueryStream(Operation::SubscribeOutputAudioStream, text);
}

bool SockChannelFacade::UnsubscribeAudioStream(std::uint32_t streamId) {
  return Change(Operation::UnsubscribeAudioStream, std::to_string(streamId));
}

utilities::SharedBytes SockChannelFacade::GetAudioStreamFrames(std::uint32_t streamId) {
  Bytes frames = QueryStream(Operation::GetAudioStreamFrames, std::to_string(streamId));
  return frames.empty() ? nullptr : utilities::Share(std::move(frames));
}

}  // namespace zelmar::protocol::channel
