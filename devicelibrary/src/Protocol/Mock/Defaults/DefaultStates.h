#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

// One builder for each product family. Each fills a document that already holds "type" and "buildType", and answers
// whether the product has that build type. An empty firmware version selects the product's own.
namespace zelmar::protocol::channel {

bool DefaultQorb5State(nlohmann::json& document, const std::string& serialNumber, const std::string& firmwareVersion);
bool DefaultQorb7State(nlohmann::json& document, const std::string& boxAddress, const std::string& firmwareVersion);
bool DefaultQorb9State(nlohmann::json& document, const std::string& serialNumber, const std::string& firmwareVersion);
bool DefaultVisk8State(nlohmann::json& document, const std::string& serialNumber, const std::string& firmwareVersion);
bool DefaultGenericUvcState(nlohmann::json& document, const std::string& firmwareVersion);

// A hub with its bars, pods and subwoofer, or one bar or pod on its own, as the document's counts say.
bool DefaultVexaSystemState(nlohmann::json& document, const std::string& serialNumber,
                            const std::string& firmwareVersion);

}  // namespace zelmar::protocol::channel
