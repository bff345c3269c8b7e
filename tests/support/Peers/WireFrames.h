#pragma once

#include <cstdint>
#include <optional>

#include "Utilities/ByteReader.h"
#include "Utilities/Bytes.h"

// A device's side of the configuration and UCP frames, for fakes on any transport. It shares no code with the packets.
namespace zelmar::test {

// A configuration request, or a UCP request with one tagged message.
struct WireRequest {
  bool isUcp = false;
  std::uint8_t version = 0;
  std::uint8_t sequence = 0;
  std::uint8_t source = 0;       // Configuration only.
  std::uint8_t destination = 0;  // Configuration only.
  std::uint8_t wrapTarget = 0;   // UCP only. When not 0, the ids and the payload are those of the inner message.
  std::uint8_t category = 0;
  std::uint8_t function = 0;
  bool isSet = false;  // A wrapped message does not say, so it counts as a set when it has a payload.
  utilities::Bytes payload{};
  utilities::Bytes route{};  // UCP only: the routing header with its token.
  bool wantsReply = true;    // UCP only.
};

// The form of a length in a UCP frame.
std::size_t ReadLeb128(utilities::ByteReader& in);
utilities::Bytes Leb128(std::size_t value);

// Takes a frame without its report id; padding may follow. Nothing for any other kind of frame, or a wrong CRC.
std::optional<WireRequest> DecodeRequest(utilities::ByteView frame);

// The successful reply to the request, in the request's protocol.
utilities::Bytes ValueReply(const WireRequest& request, const utilities::Bytes& value);

// A refusal. On UCP `code` is the status; in a configuration frame it stands for the sequence (0x80 is a NAK).
utilities::Bytes ErrorReply(const WireRequest& request, std::uint8_t code);

// An event as a device pushes it.
utilities::Bytes UcpEvent(std::uint8_t category, std::uint8_t function, const utilities::Bytes& value);

// A UCP frame of version 0 around any sections.
utilities::Bytes UcpFrame(std::uint8_t deviceSequence, std::uint8_t sectionFlags, const utilities::Bytes& sections);

// A configuration frame around any body; the length and both CRCs are worked out.
utilities::Bytes ConfigurationFrame(std::uint8_t version, std::uint8_t sequence, std::uint8_t source,
                                    std::uint8_t destination, const utilities::Bytes& body);

}  // namespace zelmar::test
