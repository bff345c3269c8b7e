#include "Device/Configuration/Codecs.h"

#include <chrono>

#include "Device/Configuration/Command.h"
#include "Utilities/ByteReader.h"

namespace zelmar::device::configuration {
namespace {

using utilities::ByteReader;

template <typename Integer>
void DecodeInteger(Response& response, Integer (ByteReader::*read)()) {
  ByteReader in(response.payload);
  const Integer value = (in.*read)();
  response.SetInteger(in.Ok() ? static_cast<std::int32_t>(value) : NoValue);
}

}  // namespace

void EncodeByte(Command& command) { command.SetValue(command.Values().front()); }

void EncodeOnlyByte(Command& command) { command.SetValues(command.Values()); }

void EncodeNothing(Command&) {}

void DecodeByte(const Command& command, Response& response) {
  if (response.payload.empty()) {
    response.SetInteger(NoValue);
  } else {
    command.DecodeNamedByte(response, response.payload.front());
  }
}

void DecodeU16BigEndian(const Command&, Response& response) { DecodeInteger(response, &ByteReader::U16Be); }

void DecodeI16BigEndian(const Command&, Response& response) { DecodeInteger(response, &ByteReader::I16Be); }

void DecodeU32BigEndian(const Command&, Response& response) { DecodeInteger(response, &ByteReader::U32Be); }

void DecodeByteAndSettle(const Command& command, Response& response) {
  constexpr std::chrono::milliseconds SettlingTime{100};
  DecodeByte(command, response);
  if (command.payload.Size() > 0) {
    command.Pause(SettlingTime);
  }
}

void DecodeTextReply(const Command&, Response& response) {
  response.SetText(response.payload.empty() ? NoStringText : std::string(utilities::AsText(response.payload)));
}

void DecodeSuccessFailure(const Command&, Response& response) {
  if (response.payload.empty()) {
    response.SetInteger(NoValue);
    return;
  }
  const std::uint8_t outcome = response.payload.front();
  response.SetText(outcome == 1 ? "success" : outcome == 0 ? "failure" : "undefined");
}

}  // namespace zelmar::device::configuration
