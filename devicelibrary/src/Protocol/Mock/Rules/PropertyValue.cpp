#include "Protocol/Mock/Rules/PropertyValue.h"

#include <array>
#include <string>

#include "Protocol/Mock/Rules/DefaultFetching.h"
#include "Protocol/Mock/Rules/GetReply.h"
#include "Protocol/Mock/Rules/StoreRules.h"
#include "Protocol/Mock/StateKeys.h"
#include "Utilities/ByteReader.h"
#include "Utilities/Substrings.h"

namespace zelmar::protocol::channel {
namespace {

using utilities::ByteReader;
using utilities::Bytes;
using utilities::Contains;

// Three words of format follow either one byte or a fourth word.
Bytes SubscribeOutput(Mock& mock, const Bytes& payload) {
  constexpr std::size_t ShortSize = 13;
  constexpr std::size_t LongSize = 16;
  if (payload.size() != ShortSize && payload.size() != LongSize) {
    return {};
  }
  ByteReader in(payload);
  const std::uint32_t first = payload.size() == ShortSize ? in.U8() : in.U32Le();
  const std::array<std::uint32_t, 3> format{in.U32Le(), in.U32Le(), in.U32Le()};
  return mock.SubscribeOutputAudioStream(first, format);
}

Bytes ReadAudioStreamValue(Mock& mock, const std::string& key, const Bytes& payload) {
  if (Contains(key, "inputAudioStreamSubscribe")) {
    return mock.SubscribeInputAudioStream(payload);
  }
  if (Contains(key, "outputAudioStreamSubscribe")) {
    return SubscribeOutput(mock, payload);
  }
  if (payload.size() != sizeof(std::uint32_t)) {
    return {};
  }
  const std::uint32_t streamId = ByteReader(payload).U32Le();
  if (Contains(key, "audioStreamUnsubscribe")) {
    return mock.UnsubscribeAudioStream(streamId) ? payload : Bytes{};
  }
  if (Contains(key, "audioStreamFrames")) {
    const utilities::SharedBytes frames = mock.GetAudioStreamFrames(streamId);
    return frames == nullptr ? Bytes{} : *frames;
  }
  return {};
}

Bytes Generate(Mock& mock, MockAutoClose& document, const std::string& key) {
  const auto hasGenerator = [&](const std::string& pointer) {
    return mock.Exists({"dynamicProperties", pointer}) != ValueKind::Absent;
  };
  if (!hasGenerator("/" + key) && !(Contains(key, "locationInfo") && hasGenerator("/" + key + "/x"))) {
    document.SetSave(true);
    FetchGenerators(mock, key);
  }
  return mock.GetDynamicPropertyValue(key);
}

// The answer to the set that starts a self-test shows its first result, but does not use it up: the first read after
// the set gives that result again.
Bytes GenerateFromStart(Mock& mock, MockAutoClose& document, const std::string& key) {
  const KeyPath position{"state", key};
  const ValueKind kind = mock.Exists(position);
  const bool isPosition = kind == ValueKind::SignedInteger || kind == ValueKind::UnsignedInteger;
  const std::int32_t start = isPosition ? mock.GetInt(position) : 0;
  Bytes value = Generate(mock, document, key);
  if (isPosition && mock.GetInt(position) != start) {
    mock.SetInt(position, start);
  }
  return value;
}

}  // namespace

Bytes ReadPropertyValue(Mock& mock, MockAutoClose& document, const Packet& request, bool echo) {
  const std::string key = WireNameToStateKey(request.name);
  if (IsAudioStreamRequest(request)) {
    return ReadAudioStreamValue(mock, key, request.payload);
  }
  if (key == "rpiLedState") {
    return request.payload;
  }
  if (key == "voiceAmplificationAuxIn" && request.getSet != GetSet::Set) {
    return mock.GetString({"state", "voiceAmplification"}) == "Off" ? Bytes{0} : BuildMockGetReply(mock, request);
  }
  if (mock.HasDynamicProperty(key)) {
    const bool startsSelfTest = request.getSet == GetSet::Set && IsSelfTest(key);
    const Bytes generated = startsSelfTest ? GenerateFromStart(mock, document, key) : Generate(mock, document, key);
    return echo ? request.payload : generated;
  }
  return echo ? request.payload : BuildMockGetReply(mock, request);
}

bool IsAudioStreamRequest(const Packet& request) { return Contains(request.name, "audio_stream"); }

}  // namespace zelmar::protocol::channel
