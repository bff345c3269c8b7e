#include "Protocol/Mock/DynamicProperties.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Protocol/Mock/Defaults/DefaultData.h"
#include "Protocol/Mock/MockDocument.h"
#include "Protocol/Mock/MockRandom.h"
#include "Utilities/ByteWriter.h"
#include "Utilities/Format.h"
#include "Utilities/Json.h"
#include "Utilities/Substrings.h"

namespace zelmar::protocol::channel {
namespace {

using nlohmann::json;
using utilities::Bytes;
using utilities::ByteWriter;
using utilities::Contains;
using utilities::IsOneOf;

constexpr std::int32_t MaxRandomBytes = 4095;
constexpr std::int32_t SequenceEnded = -1;

// The one property whose sequence starts by itself and repeats.
constexpr std::string_view LoopingProperty = "voiceAmpRmsLevel";

constexpr std::string_view Locations[] = {"locationInformation", "locationInfoext", "locationInfoTdoa"};
constexpr std::string_view WordReadings[] = {"rt60", "echoAttenuationLevel", "signalToNoiseRatio",
                                             "backgroundNoiseLevel"};
constexpr std::string_view DwordReadings[] = {"ambientLightSensor", "coreTemperature",     "coreMaxTemperature",
                                              "core1Temperature",   "core1MaxTemperature", "upTime",
                                              "upTimeChip1"};
constexpr std::string_view PoeReadings[] = {"poe0Status", "poe1Status"};

// A field of a location reply: the key that pins it under "state", and the last letter of its generator's key.
struct LocationField {
  const char* key;
  char letter;
};

constexpr LocationField X{"x", 'x'};
constexpr LocationField Y{"y", 'y'};
constexpr LocationField Z{"z", 'z'};
constexpr LocationField Power{"power", 'p'};
constexpr LocationField SmoothLevel{"bp_level_smooth", 's'};
constexpr LocationField RawLevel{"bp_level_raw", 'r'};
constexpr LocationField FlagsFromBit0[] = {{"bp_far_end", 'f'},
                                           {"bp_noise", 'n'},
                                           {"bp_speaker", 'p'},
                                           {"bp_voice_amp_signal", 'a'},
                                           {"bp_voice_activity_detected", 'd'}};
constexpr LocationField TdoaReadings[] = {
    {"single_bar_tdoa_x", 'g'}, {"dual_bar_tdoa_x", 'b'}, {"single_bar_tdoa_y", 'v'}, {"dual_bar_tdoa_y", 'c'}};

bool IsLocation(const std::string& name) { return Contains(name, "locationInfo"); }

// One member of "dynamicProperties". Asking for a kind or an argument that it lacks throws.
struct Generator {
  std::string key;
  json definition;

  std::string Kind() const { return definition.at(0).get<std::string>(); }
  std::int32_t Argument(std::size_t position) const { return utilities::JsonInt32(definition.at(position)); }

  bool IsSequence() const { return IsOneOf(Kind(), {"byteSequence", "wordSequence", "dwordSequence"}); }

  std::int32_t DrawSigned() const { return RandomRange(Argument(1), Argument(2)); }

  std::int32_t DrawUnsigned() const {
    return static_cast<std::int32_t>(
        UnsignedRandomRange(static_cast<std::uint32_t>(Argument(1)), static_cast<std::uint32_t>(Argument(2))));
  }
};

// The generators whose key satisfies `matches`, in key order.
std::vector<Generator> FindGenerators(const json& document, const auto& matches) {
  std::vector<Generator> generators;
  const json* table = MockDocumentFind({"dynamicProperties"}, document);
  if (table != nullptr && table->is_object()) {
    for (const auto& entry : table->items()) {
      if (matches(entry.key())) {
        generators.push_back({entry.key(), entry.value()});
      }
    }
  }
  return generators;
}

std::vector<Generator> GeneratorsOf(const std::string& name, const json& document) {
  return FindGenerators(
      document, [&](const std::string& key) { return IsLocation(name) ? Contains(key, name) : key.ends_with(name); });
}

// The making of one reply: the property's generators run first, then its name decides how the result is encoded.
class Evaluation {
 public:
  Evaluation(const std::string& name, json& document) : name_(name), statePath_{"state", name}, document_(document) {}

  void Run(const Generator& generator) {
    const std::string kind = generator.Kind();
    if (Contains(kind, "andomRange")) {  // "randomRange" or "unsignedRandomRange".
      DrawNumber(generator);
    } else if (kind == "randomBoolean") {
      reply_.U8(RandomBoolean() ? 1 : 0);
    } else if (kind == "randomByte") {
      number_ = generator.DrawSigned();
      reply_.U8(static_cast<std::uint8_t>(number_));
    } else if (kind == "randomBytes") {
      AppendRandomBytes(generator);
    } else if (generator.IsSequence()) {
      AppendNextOfSequence(generator);
    }
  }

  Bytes Finish() {
    if (IsLocation(name_)) {
      AppendLocation();
    } else if (IsOneOf(name_, WordReadings)) {
      reply_.I16Be(static_cast<std::int16_t>(number_));
      MockDocumentSetInt(statePath_, document_, number_);
    } else if (IsOneOf(name_, DwordReadings)) {
      reply_.I32Be(number_);
      MockDocumentSetInt(statePath_, document_, number_);
    } else if (name_ == "roomTemperature") {
      reply_.U8(static_cast<std::uint8_t>(number_));
    } else if (IsOneOf(name_, PoeReadings)) {
      MockDocumentSetString(statePath_, document_,
                            reply_.Size() == 0 ? "0" : "0x" + utilities::ToHex(reply_.View(), ", 0x"));
    }
    return reply_.Take();
  }

 private:
  void DrawNumber(const Generator& generator) {
    const std::string kind = generator.Kind();
    const bool isUnsigned = kind == "unsignedRandomRange";
    const bool maxHasTopBit = generator.Argument(2) < 0;
    if (!IsLocation(name_)) {
      number_ = isUnsigned && maxHasTopBit ? generator.DrawUnsigned() : generator.DrawSigned();
    } else if (isUnsigned || kind == "randomRange") {
      const bool isLargePower = Contains(generator.key, "locationInformation/p") && maxHasTopBit;
      locationParts_[generator.key.back()] =
          isUnsigned || isLargePower ? generator.DrawUnsigned() : generator.DrawSigned();
    }
  }

  void AppendRandomBytes(const Generator& generator) {
    const std::int32_t count = generator.Argument(1);
    if (count > MaxRandomBytes) {
      throw std::length_error("The generator " + generator.key + " asks for more bytes than a reply holds.");
    }
    for (std::int32_t i = 0; i < count; ++i) {
      reply_.U8(static_cast<std::uint8_t>(RandomRange(generator.Argument(2), generator.Argument(3))));
    }
  }

  void AppendNextOfSequence(const Generator& generator) {
    constexpr std::size_t FirstValue = 2;
    const std::int32_t count = generator.Argument(1);
    if (count <= 0) {
      return;
    }
    if (std::cmp_greater(count, generator.definition.size() - FirstValue)) {
      throw std::length_error("The sequence " + generator.key + " is longer than its list.");
    }

    const std::optional<std::int32_t> position = SequencePosition(count);
    const std::int32_t value = position ? generator.Argument(FirstValue + static_cast<std::size_t>(*position)) : 0;
    if (generator.Kind() == "byteSequence") {
      reply_.U8(static_cast<std::uint8_t>(value));
    } else if (generator.Kind() == "wordSequence") {
      reply_.I16Be(static_cast<std::int16_t>(value));
    } else {
      reply_.I32Be(value);
    }

    const std::int32_t afterLast = name_ == LoopingProperty ? 0 : SequenceEnded;
    const std::int32_t next = !position ? SequenceEnded : *position + 1 < count ? *position + 1 : afterLast;
    MockDocumentSetInt(statePath_, document_, next);
  }

  // Nothing when the sequence has ended or was never started.
  std::optional<std::int32_t> SequencePosition(std::int32_t count) const {
    const json* found = MockDocumentFind(statePath_, document_);
    const json stored = found == nullptr ? json() : *found;
    if (name_ == LoopingProperty && (stored.is_null() || (stored.is_number() && stored.get<double>() >= count))) {
      return 0;
    }
    const std::int32_t position = stored.is_number_integer() ? stored.get<std::int32_t>() : SequenceEnded;
    return position >= 0 && position < count ? std::optional(position) : std::nullopt;
  }

  void AppendLocation() {
    if (name_ == "locationInfoext") {
      AppendExtendedLocation(/*littleEndian=*/IsVexaType(MockDocumentGetString({"type"}, document_)));
    } else if (name_ == "locationInfoTdoa") {
      AppendExtendedLocation(/*littleEndian=*/false);
      reply_.I32Be(Value(X)).I32Be(Value(Y)).I16Be(static_cast<std::int16_t>(Value(Z)));
      for (const LocationField& field : TdoaReadings) {
        reply_.I32Be(Value(field));
      }
      reply_.Zeros(2);
    } else {
      reply_.I32Le(Value(X)).I32Le(Value(Y)).I32Le(Value(Z)).I32Le(Value(Power));
    }
  }

  void AppendExtendedLocation(bool littleEndian) {
    for (const LocationField& field : {X, Y, Z, SmoothLevel, RawLevel}) {
      littleEndian ? reply_.I32Le(Value(field)) : reply_.I32Be(Value(field));
    }
    std::uint16_t flags = 0;
    for (std::size_t bit = 0; bit < std::size(FlagsFromBit0); ++bit) {
      if (Value(FlagsFromBit0[bit]) == 1) {
        flags |= static_cast<std::uint16_t>(1U << bit);
      }
    }
    littleEndian ? reply_.U16Le(flags) : reply_.U16Be(flags);
  }

  std::int32_t Value(const LocationField& field) const {
    const KeyPath pinned{"state", name_, field.key};
    if (MockDocumentFind(pinned, document_) != nullptr) {
      return MockDocumentGetInt(pinned, document_);
    }
    const auto drawn = locationParts_.find(field.letter);
    return drawn == locationParts_.end() ? 0 : drawn->second;
  }

  const std::string& name_;
  const KeyPath statePath_;
  json& document_;
  ByteWriter reply_;
  std::int32_t number_ = 0;  // The last one drawn.
  std::map<char, std::int32_t> locationParts_;
};

}  // namespace

bool MockDocumentHasDynamicProperty(const std::string& name, const json& document) {
  const std::size_t partKeySize = std::string_view("//x").size() + name.size();
  const auto matches = [&](const std::string& key) {
    return key.ends_with(name) || (IsOneOf(name, Locations) && Contains(key, name) && key.size() >= partKeySize);
  };
  return !FindGenerators(document, matches).empty();
}

bool MockDocumentHasSequence(const std::string& name, const json& document) {
  return std::ranges::any_of(GeneratorsOf(name, document), &Generator::IsSequence);
}

Bytes MockDocumentEvaluateDynamicProperty(const std::string& name, json& document) {
  Evaluation evaluation(name, document);
  for (const Generator& generator : GeneratorsOf(name, document)) {
    evaluation.Run(generator);
  }
  return evaluation.Finish();
}

void DefaultDynamicProperties(const std::string& productType, json& document) {
  const json data = LoadDefaultData("Generators");
  const json& products = data.at("products");
  const std::string product =
      !products.contains(productType) && Contains(productType, "VEXA_") ? "VEXA_SystemHub" : productType;

  json generators = json::object();
  if (products.contains(product)) {
    for (const json& group : products.at(product).at(IsOperationalBuild(document) ? "operational" : "production")) {
      generators.update(data.at("groups").at(group.get<std::string>()));
    }
  }
  document["dynamicProperties"] = std::move(generators);
}

}  // namespace zelmar::protocol::channel
