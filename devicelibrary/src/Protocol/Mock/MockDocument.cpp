#include "Protocol/Mock/MockDocument.h"

#include <optional>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "Utilities/Substrings.h"

namespace zelmar::protocol::channel {
namespace {

using nlohmann::json;

const json* FindMember(const json& parent, const std::string& key) {
  const auto member = parent.find(key);
  return member == parent.end() ? nullptr : &*member;
}

bool CanHoldMembers(const json& value) { return value.is_object() || value.is_null(); }

// The member, made as `initial` if it is missing. Null when the parent cannot have members.
json* FindOrMakeMember(json& parent, const std::string& key, json initial = json::object()) {
  return CanHoldMembers(parent) ? &parent.emplace(key, std::move(initial)).first.value() : nullptr;
}

json* FindOrMake(const KeyPath& path, json& document) {
  json* value = &document;
  for (const std::string& key : path) {
    value = FindOrMakeMember(*value, key);
    if (value == nullptr) {
      break;
    }
  }
  return value;
}

bool Set(const KeyPath& path, json& document, json value) {
  json* target = FindOrMake(path, document);
  if (target == nullptr) {
    return false;
  }
  *target = std::move(value);
  return true;
}

// A default value and its place in the device's document.
struct Reset {
  const json* source;
  json* target;
};

std::optional<Reset> PrepareReset(const KeyPath& path, json& document, const json& defaults) {
  Reset reset{.source = &defaults, .target = &document};
  for (const std::string& key : path) {
    reset.source = FindMember(*reset.source, key);
    if (reset.source == nullptr) {
      return std::nullopt;
    }
    reset.target = FindOrMakeMember(*reset.target, key);
    if (reset.target == nullptr) {
      return std::nullopt;
    }
  }
  return reset;
}

}  // namespace

bool IsVexaType(std::string_view type) {
  return utilities::Contains(type, "VEXA_") || utilities::Contains(type, "halvemere");
}

const json* MockDocumentFind(const KeyPath& path, const json& document) {
  const json* value = &document;
  for (const std::string& key : path) {
    value = FindMember(*value, key);
    if (value == nullptr) {
      break;
    }
  }
  return value;
}

ValueKind MockDocumentExists(const KeyPath& path, const json& document) {
  const json* value = MockDocumentFind(path, document);
  switch (value == nullptr ? json::value_t::null : value->type()) {
    case json::value_t::object:
      return ValueKind::Object;
    case json::value_t::array:
      return ValueKind::Array;
    case json::value_t::string:
      return ValueKind::Text;
    case json::value_t::boolean:
      return ValueKind::Boolean;
    case json::value_t::number_integer:
      return ValueKind::SignedInteger;
    case json::value_t::number_unsigned:
      return ValueKind::UnsignedInteger;
    case json::value_t::number_float:
      return ValueKind::Floating;
    default:
      return ValueKind::Absent;
  }
}

std::string MockDocumentGetString(const KeyPath& path, const json& document) {
  const json* value = MockDocumentFind(path, document);
  if (value == nullptr) {
    return {};
  }
  if (value->is_object() && !path.empty() && path.back() == "iotBlock") {
    return value->dump();
  }
  return value->is_string() ? value->get<std::string>() : std::string();
}

std::int32_t MockDocumentGetInt(const KeyPath& path, const json& document) {
  if (MockDocumentExists(path, document) != ValueKind::Text) {
    return static_cast<std::int32_t>(MockDocumentGetUInt64(path, document));
  }
  try {
    return std::stoi(MockDocumentGetString(path, document));
  } catch (const std::logic_error&) {
    return 0;
  }
}

std::uint64_t MockDocumentGetUInt64(const KeyPath& path, const json& document) {
  const json* value = MockDocumentFind(path, document);
  return value != nullptr && value->is_number_integer() ? value->get<std::uint64_t>() : 0;
}

bool MockDocumentSetString(const KeyPath& path, json& document, const std::string& text) {
  return Set(path, document, text);
}

bool MockDocumentSetInt(const KeyPath& path, json& document, std::int32_t value) { return Set(path, document, value); }

bool MockDocumentSetInt64(const KeyPath& path, json& document, std::int64_t value) {
  return Set(path, document, value);
}

bool MockDocumentResetToDefault(const KeyPath& path, json& document, const json& defaults) {
  const std::optional<Reset> reset = PrepareReset(path, document, defaults);
  if (reset) {
    *reset->target = *reset->source;
  }
  return reset.has_value();
}

bool MockDocumentResetMatchingToDefault(const KeyPath& path, const std::string& keyPart, json& document,
                                        const json& defaults) {
  const std::optional<Reset> reset = PrepareReset(path, document, defaults);
  if (!reset) {
    return false;
  }
  for (const auto& entry : reset->source->items()) {
    if (!utilities::Contains(entry.key(), keyPart)) {
      continue;
    }
    if (!reset->source->is_object() || !CanHoldMembers(*reset->target)) {
      return false;
    }
    (*reset->target)[entry.key()] = entry.value();
  }
  return true;
}

bool MockDocumentSetArrayElementValue(const KeyPath& path, const std::string& arrayKey, std::int32_t index,
                                      const KeyPath& elementPath, json& document, const std::string& text) {
  json* parent = FindOrMake(path, document);
  json* array = parent == nullptr ? nullptr : FindOrMakeMember(*parent, arrayKey, json::array());
  if (array == nullptr || !(array->is_array() || array->is_null())) {
    return false;
  }
  if (index < 0 || std::cmp_greater(index, array->size())) {
    return false;
  }
  return Set(elementPath, (*array)[static_cast<std::size_t>(index)], text);
}

}  // namespace zelmar::protocol::channel
