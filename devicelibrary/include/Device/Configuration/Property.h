#pragma once

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "Device/Command/Command.h"
#include "Device/Command/CommandRegistry.h"
#include "Device/Configuration/Codecs.h"

namespace zelmar::device::configuration {

// The words of a declaration.
using namespace command::support;
using command::NoRange;
using command::ResponsePtr;
inline constexpr command::Access NoAccess = command::Access::None;
inline constexpr command::Access ReadOnly = command::Access::ReadOnly;
inline constexpr command::Access WriteOnly = command::Access::WriteOnly;
inline constexpr command::Access ReadWrite = command::Access::ReadWrite;

struct MessageIds {
  std::uint8_t category = 0;
  std::uint8_t function = 0;
  std::uint8_t destination = 0;  // The chip or board that answers a configuration packet. UCP does not use it.
};

// How some products address a property, and which of their firmware has it.
struct ProductRow {
  command::ProductSet products;
  MessageIds ids;
  command::FirmwareVersionRange versions;
  command::BuildSet builds = FieldBuilds;
};

// What makes a request a set. Over UCP the first two are alike, and mean "the caller gave values".
enum class OpRule : std::uint8_t {
  ByPayload,  // A configuration packet is a set when it carries a payload.
  ByValues,   // A configuration packet is a set when the caller gave values, payload or not.
  GetOnly,    // Nothing: values are arguments of a get. Its replies are read without pauses.
};

// When the encoder runs.
enum class ValuePolicy : std::uint8_t {
  IfGiven,  // Only when the caller gave values, so the encoder may count on at least one.
  Always,   // For every request, but never for a probe.
};

// The declaration of a configuration property: everything that is known of it without a device. Declarations are
// constexpr, so none is ever constructed or destroyed while the program runs.
//
// A request makes a Command from it: the facts are copied, `prepare` adjusts them, the command is validated, and
// `encode` turns the caller's values into the payload.
struct Property {
  // Its wire name, or those of an indexed family. A name's position in the family is its Command::Index().
  std::string_view name;
  std::initializer_list<const char*> family;

  command::Access access = NoAccess;
  command::Range range = NoRange;
  std::initializer_list<command::ValueText> texts;

  // The first row that names the device's product and build type applies. A device without one is refused.
  std::initializer_list<ProductRow> products;
  command::TransportSet transports;  // Empty: any.
  std::uint8_t minUcpApiVersion = 1;
  bool validated = true;  // False: neither the device nor the direction of a request is checked.

  bool hidden = false;       // It works, but the catalogue leaves it out.
  bool pushCapable = false;  // The device also sends it unasked.
  bool routed = false;       // The hub passes it on to its components.
  // True where a set acts on the state that it finds (a step, a press, a toggle, a restart, the start of a run), so
  // that a second would act again. Such a set whose reply is lost may have taken effect, and is not sent again.
  bool sentOnce = false;
  OpRule op = OpRule::ByPayload;
  std::chrono::milliseconds firstRetryDelay{1};  // The pause before the first read.

  void (*prepare)(Command&) = nullptr;  // For facts that depend on the device, the index or the values.
  ValuePolicy values = ValuePolicy::IfGiven;
  Encoder encode = EncodeByte;
  TextEncoder encodeText = nullptr;  // Null: the value has no text form.
  Decoder decode = DecodeByte;
  ResponsePtr (*execute)(Command&) = nullptr;  // Replaces the single exchange.
  void (*sending)(const Command&) = nullptr;   // Runs in the exchange, just before the request goes out.
};

// Registers every name of these properties.
void Register(command::CommandRegistry& registry, std::initializer_list<const Property*> properties);

}  // namespace zelmar::device::configuration
