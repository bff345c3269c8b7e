#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

// Operations on the JSON document that holds the whole state of a simulated device. People edit these documents by
// hand, so a value of an unexpected kind is never an error here: it reads as absent and refuses to be walked through.
namespace zelmar::protocol::channel {

// Object keys, outermost first. The empty path names the document itself.
using KeyPath = std::vector<std::string>;

// The kind of a value. The numbers are also what a mock server answers.
enum class ValueKind : std::uint8_t {
  Absent = 0,  // Missing, or null.
  Object = 1,
  Array = 2,
  Text = 3,
  Boolean = 4,
  SignedInteger = 5,
  UnsignedInteger = 6,
  Floating = 7,
};

// Whether a document's "type" names a VEXA product.
bool IsVexaType(std::string_view type);

// The value at the path; null when there is none.
const nlohmann::json* MockDocumentFind(const KeyPath& path, const nlohmann::json& document);

ValueKind MockDocumentExists(const KeyPath& path, const nlohmann::json& document);

// Empty for anything but a text, except that an "iotBlock" written as an object reads as its JSON text.
std::string MockDocumentGetString(const KeyPath& path, const nlohmann::json& document);

// The low 32 bits of an integer, or the decimal number that a text begins with; otherwise 0.
std::int32_t MockDocumentGetInt(const KeyPath& path, const nlohmann::json& document);

// The 64 bits of an integer; otherwise 0.
std::uint64_t MockDocumentGetUInt64(const KeyPath& path, const nlohmann::json& document);

// The setters create the missing objects on the path and replace whatever is at its end. They answer false, having
// changed nothing, when the path leads through a value that is not an object.
bool MockDocumentSetString(const KeyPath& path, nlohmann::json& document, const std::string& text);
bool MockDocumentSetInt(const KeyPath& path, nlohmann::json& document, std::int32_t value);
bool MockDocumentSetInt64(const KeyPath& path, nlohmann::json& document, std::int64_t value);

// Replaces the value at the path by the default one. False when there is no default; the objects leading up to the
// first key that the defaults lack are created all the same.
bool MockDocumentResetToDefault(const KeyPath& path, nlohmann::json& document, const nlohmann::json& defaults);

// Copies those members of the default object at the path whose key contains `keyPart`.
bool MockDocumentResetMatchingToDefault(const KeyPath& path, const std::string& keyPart, nlohmann::json& document,
                                        const nlohmann::json& defaults);

// Stores the text at `elementPath` inside one element of the array `arrayKey` under the path. The index may be one
// past the end, which appends an element.
bool MockDocumentSetArrayElementValue(const KeyPath& path, const std::string& arrayKey, std::int32_t index,
                                      const KeyPath& elementPath, nlohmann::json& document, const std::string& text);

}  // namespace zelmar::protocol::channel
