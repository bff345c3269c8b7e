/*
 * Supplies the encoders that property descriptions use to turn a command's values into its
 * payload, and the decoders that turn a reply's payload into an integer or a text. Encoders run
 * while the command is being built, and the checks they share refuse a list of values that is too
 * short or out of range before it can be sent. Decoders read through a ByteReader and look at its
 * state only after the last read, so a reply that is cut short ends as NoValue or an error text
 * rather than as half a value.
 */
#include "Device/Configuration/Codecs.h"

#include <array>
#include <chrono>

#include "Device/Configuration/Command.h"
#include "Utilities/ByteReader.h"
#include "Utilities/Substrings.h"

namespace zelmar::device::configuration {
namespace {

using utilities::ByteReader;

// The reader's member function sets both width and sign: the bytes FF FE give 65534 through U16Be
// but -2 through I16Be.
template <typename Integer>
void DecodeInteger(Response& response, Integer (ByteReader::*read)()) {
  ByteReader in(response.payload);
  SetIntegerIfRead(response, in, static_cast<std::int32_t>((in.*read)()));
}

}  // namespace

// Needs at least one value, since front() on an empty list is undefined. The constructor skips
// encoding when there are no values, except under ValuePolicy::Always, so that policy must not be
// paired with this encoder.
void EncodeByte(Command& command) { command.SetValue(command.Values().front()); }

void EncodeOnlyByte(Command& command) { command.SetValues(command.Values()); }

void EncodeNothing(Command&) {}

void EncodeByteUnlessHub(Command& command) {
  if (!command.IsHub()) {
    EncodeByte(command);
  }
}

// Uses no values, so a command given none reaches this encoder only if its property has
// ValuePolicy::Always.
void EncodeIndex(Command& command) { command.payload.U8(static_cast<std::uint8_t>(command.Index())); }

// Values beyond the count are accepted and returned too, so a caller that must not send them has
// to cut the span itself. Callers index the result without checking again, which relies on Refuse
// not returning.
std::span<const int> RequireValues(const Command& command, std::size_t count, std::string_view usage) {
  if (command.Values().size() < count) {
    command::Refuse(usage);
  }
  return command.Values();
}

std::span<const int> RequireExactValues(const Command& command, std::size_t count, std::string_view usage) {
  if (command.Values().size() != count) {
    command::Refuse(usage);
  }
  return command.Values();
}

// Reads the command's own range rather than the property's, so a change made by a prepare hook
// counts. The list must not be empty.
int RequireValueInRange(const Command& command) {
  return command::RequireWithin(command.range.min, command.range.max, command.Values().front());
}

void AppendLowBytes(Command& command, std::span<const int> values) {
  for (const int value : values) {
    command.payload.U8(command::LowByte(value));
  }
}

std::string ValuesAsText(std::span<const int> values) {
  std::string text;
  for (const int character : values) {
    text += static_cast<char>(character);
  }
  return text;
}

// A value that does not fit is handed back unchanged, so a later range check still sees the real
// number and not its low byte.
int AsUnsignedByte(int value) { return command::FitsByte(value) ? command::LowByte(value) : value; }

// The caller's read is finished by the time this body runs, because the value is already an
// argument; that is why the reader's state can be tested here.
void SetIntegerIfRead(Response& response, const ByteReader& in, std::int32_t value) {
  response.SetInteger(in.Ok() ? value : NoValue);
}

void SetTextIfRead(Response& response, const ByteReader& in, std::string text) {
  if (in.Ok()) {
    response.SetText(std::move(text));
  } else {
    response.SetInteger(NoValue);
  }
}

// With two names, code 1 gives the second and code 2 gives the fallback.
std::string NameOr(std::span<const char* const> names, std::size_t code, std::string otherwise) {
  return code < names.size() ? names[code] : std::move(otherwise);
}

// Expects an id byte and then size bytes, so a size of 2 needs a reply of at least 3. The returned
// reader covers just the value. On failure the response already holds its error text and the
// caller has only to return; a short reply is reported as such before the id is considered.
std::optional<ByteReader> ReadHubAudioReply(Response& response, std::size_t size) {
  ByteReader in(response.payload);
  const std::uint8_t id = in.U8();
  const ByteReader value(in.Take(size));
  if (in.Ok() && id == HubAudioDeviceId) {
    return value;
  }
  response.SetText(in.Ok() ? "Invalid DeviceId." : InvalidSizeText);
  return std::nullopt;
}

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

// The pause applies only if the command sent a payload, so a plain read is not slowed down. It
// happens while the reply is being decoded, before the caller gets the response.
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

// Spaces are removed inside the text as well, so "12 34" becomes "1234". Only an empty payload
// gives NoStringText; one made up of spaces gives an empty text.
void DecodeSerialText(const Command&, Response& response) {
  std::string serial(utilities::WithoutPadding(utilities::AsText(response.payload)));
  std::erase(serial, ' ');
  response.SetText(response.payload.empty() ? NoStringText : serial);
}

// An empty payload makes at(0) throw, which Command::Transact turns into a transport error. A
// state without a name still counts as a push event.
void DecodePushedState(const Command& command, const char* unknownText, Response& response) {
  const auto text = command.valueTexts.find(response.payload.at(0));
  response.SetText(text != command.valueTexts.end() ? text->second : unknownText);
  response.pushEvent = true;
}

// The label is joined directly to the state, so it must bring its own trailing space: "Fan " and 1
// give "Fan active".
void DecodeActivity(std::string_view label, Response& response) {
  constexpr std::array States{"not active", "active"};
  ByteReader in(response.payload);
  SetTextIfRead(response, in, std::string(label) + NameOr(States, in.U8(), "undefined"));
}

// Here 1 means success and 0 failure, the reverse of the usual status code.
void DecodeSuccessFailure(const Command&, Response& response) {
  constexpr std::array Outcomes{"failure", "success"};
  ByteReader in(response.payload);
  SetTextIfRead(response, in, NameOr(Outcomes, in.U8(), "undefined"));
}

}  // namespace zelmar::device::configuration
