#pragma once

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

// The factory values of simulated devices. Both functions throw a std::exception for an identity value or a component
// count of the wrong kind.
namespace zelmar::protocol::channel {

// Fills in the factory values of a product, around the identity values and component counts that the document already
// holds. An empty firmware version selects the product's own. False for an unknown type, or a build type that the
// product does not have.
bool BuildDefaultMockDevice(const std::string& type, nlohmann::json& document, const std::string& buildType,
                            const std::string& firmwareVersion);

// The default document that goes with a device's document: same product, build, firmware version and identity.
std::optional<nlohmann::json> MakeDefaultDocument(const nlohmann::json& device);

}  // namespace zelmar::protocol::channel
