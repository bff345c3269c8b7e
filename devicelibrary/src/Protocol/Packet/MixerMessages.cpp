#include "Protocol/Packet/MixerMessages.h"

#include <google/protobuf/util/json_util.h>

#include "Utilities/Console.h"
#include "mixer.pb.h"

namespace zelmar::protocol {
namespace {

using utilities::PrintLine;

template <typename Message>
std::optional<std::string> ToJson(utilities::ByteView serialized, const std::string& kind) {
  Message message;
  if (!message.ParseFromString(std::string(utilities::AsText(serialized)))) {
    PrintLine("Failed to parse protobuf string.");
    return std::nullopt;
  }

  google::protobuf::util::JsonPrintOptions options;
  options.add_whitespace = true;
  options.always_print_primitive_fields = true;
  options.preserve_proto_field_names = true;
  std::string json;
  if (const auto status = google::protobuf::util::MessageToJsonString(message, &json, options); !status.ok()) {
    PrintLine("Failed to convert Protobuf " + kind + " to JSON: " + std::string(status.message()));
    return std::nullopt;
  }
  return json;
}

}  // namespace

std::optional<utilities::Bytes> MixerCfgJsonToProtobuf(const std::string& json) {
  mixer::config::MixerCfgRequest request;
  if (const auto status = google::protobuf::util::JsonStringToMessage(json, &request); !status.ok()) {
    PrintLine("Failed to parse JSON: " + std::string(status.message()));
    return std::nullopt;
  }
  std::string serialized;
  if (!request.SerializeToString(&serialized)) {
    PrintLine("Failed to serialize protobuf object to string.");
    return std::nullopt;
  }
  return utilities::ToBytes(serialized);
}

std::optional<std::string> MixerCfgRequestProtobufToJson(utilities::ByteView request) {
  return ToJson<mixer::config::MixerCfgRequest>(request, "request");
}

std::optional<std::string> MixerCfgResponseProtobufToJson(utilities::ByteView response) {
  return ToJson<mixer::config::MixerCfgResponse>(response, "response");
}

}  // namespace zelmar::protocol
