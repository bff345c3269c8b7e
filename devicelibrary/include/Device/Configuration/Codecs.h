#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Device/Command/Response.h"
#include "Utilities/ByteReader.h"

// The encoders and decoders that several families of properties share.
namespace zelmar::device::configuration {

class Command;
using command::Response;

// Appends the caller's values to the command's payload, or refuses them by throwing.
using Encoder = void (*)(Command&);

// As an Encoder, for a value that is given as a text.
using TextEncoder = void (*)(Command&, std::string_view text);

// Fills in a successful response from its payload. If it throws, the exchange fails with "ErrorTransport".
using Decoder = void (*)(const Command&, Response&);

// What a decoder says of a reply that it cannot read. The response remains a success.
using command::NoValue;
inline constexpr char NoStringText[] = "failed to get string";
inline constexpr char InvalidSizeText[] = "Invalid payload data size returned.";

// The first value as one byte. Further values are ignored by the first, and refused by the second.
void EncodeByte(Command& command);
void EncodeOnlyByte(Command& command);

// Values only mark the request as a set.
void EncodeNothing(Command& command);

// As EncodeByte, for a request that needs no value on the hub.
void EncodeByteUnlessHub(Command& command);

// The position of the command's name in its family, as one byte.
void EncodeIndex(Command& command);

// All the caller's values. With fewer than `count`, the request is refused with the text `usage`.
std::span<const int> RequireValues(const Command& command, std::size_t count, std::string_view usage);

// As RequireValues, but more than `count` are refused too.
std::span<const int> RequireExactValues(const Command& command, std::size_t count, std::string_view usage);

// The caller's first value, which is refused if it lies outside the command's range.
int RequireValueInRange(const Command& command);

// Each value as one byte, unchecked.
void AppendLowBytes(Command& command, std::span<const int> values);

// A text arrives as one value for each character.
std::string ValuesAsText(std::span<const int> values);

constexpr std::uint16_t LowWord(int value) { return static_cast<std::uint16_t>(value); }

// A byte, signed or not, as 0 to 255. Any other value is left as it is, for a range check to refuse.
int AsUnsignedByte(int value);

// What was read through `in`, or NoValue if the reply was too short for it.
void SetIntegerIfRead(Response& response, const utilities::ByteReader& in, std::int32_t value);
void SetTextIfRead(Response& response, const utilities::ByteReader& in, std::string text);

// The name at position `code`, if there is one.
std::string NameOr(std::span<const char* const> names, std::size_t code, std::string otherwise);

// The hub has several audio devices. Requests and replies about mute and volume begin with the id of the one they mean.
inline constexpr std::uint8_t HubAudioDeviceId = 4;

// The `size` bytes after that id. Nothing, and a text in the response, if the reply is short or has another id.
std::optional<utilities::ByteReader> ReadHubAudioReply(Response& response, std::size_t size);

// An integer, or NoValue when the reply is too short. A byte also gets its name.
void DecodeByte(const Command& command, Response& response);
void DecodeU16BigEndian(const Command& command, Response& response);
void DecodeI16BigEndian(const Command& command, Response& response);
void DecodeU32BigEndian(const Command& command, Response& response);

// As DecodeByte. After a set it also gives the device time to apply the value.
void DecodeByteAndSettle(const Command& command, Response& response);

// Every byte of the reply as a character.
void DecodeTextReply(const Command& command, Response& response);

// As DecodeTextReply, without blanks and without the padding at the end.
void DecodeSerialText(const Command& command, Response& response);

// The name of the reply's first byte, as a text that is published when it was pushed. Throws for an empty reply.
void DecodePushedState(const Command& command, const char* unknownText, Response& response);

// The label, then "active", "not active" or "undefined".
void DecodeActivity(std::string_view label, Response& response);

// "success", "failure" or "undefined".
void DecodeSuccessFailure(const Command& command, Response& response);

}  // namespace zelmar::device::configuration
