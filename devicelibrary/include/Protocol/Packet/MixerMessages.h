#pragma once

#include <optional>
#include <string>

#include "Utilities/Bytes.h"

// Converts the mixer engine's messages between JSON, which applications speak, and the protocol-buffer encoding, which
// the hub speaks. A conversion that fails gives nothing, and says why on standard output.
namespace zelmar::protocol {

// To a serialized MixerCfgRequest. A field that the schema lacks is an error.
std::optional<utilities::Bytes> MixerCfgJsonToProtobuf(const std::string& json);

// The JSON is indented, has the schema's field names, and includes scalar fields that hold their default.
std::optional<std::string> MixerCfgRequestProtobufToJson(utilities::ByteView request);
std::optional<std::string> MixerCfgResponseProtobufToJson(utilities::ByteView response);

}  // namespace zelmar::protocol
