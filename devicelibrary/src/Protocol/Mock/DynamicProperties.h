#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "Utilities/Bytes.h"

// Readings of a simulated device that change from one request to the next. The document's "dynamicProperties" maps
// "/stateKey" (or "/stateKey/part", for the locations) to a generator, such as ["randomRange", 64, 72].
namespace zelmar::protocol::channel {

bool MockDocumentHasDynamicProperty(const std::string& name, const nlohmann::json& document);

// Whether the property plays a list. Its position is kept under "state", so it advances only if the document is saved.
bool MockDocumentHasSequence(const std::string& name, const nlohmann::json& document);

// Runs the property's generators and returns the reply payload. Some readings are also noted under "state".
// Throws a std::exception for a malformed generator.
utilities::Bytes MockDocumentEvaluateDynamicProperty(const std::string& name, nlohmann::json& document);

// Replaces the document's generators by those that the product has in the document's "buildType".
void DefaultDynamicProperties(const std::string& productType, nlohmann::json& document);

}  // namespace zelmar::protocol::channel
