#include "Protocol/Mock/DefaultDocument.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "Protocol/Mock/Defaults/DefaultStates.h"
#include "Protocol/Mock/Defaults/MockIdentity.h"
#include "Protocol/Mock/MockDocument.h"
#include "Protocol/Mock/VexaCounts.h"
#include "Utilities/Json.h"
#include "Utilities/Substrings.h"

namespace zelmar::protocol::channel {
namespace {

using nlohmann::json;

// Throws when the path holds something other than a text.
std::optional<std::string> FindText(const KeyPath& path, const json& document) {
  const json* value = MockDocumentFind(path, document);
  return value == nullptr ? std::nullopt : std::optional(value->get<std::string>());
}

bool IsQorb7(const std::string& type) { return type == "qorb7" || type == "dual-qorb"; }

// The QORB7 goes by its box address, every other product by its serial number.
std::string ChooseIdentity(const std::string& type, const json& document) {
  for (const KeyPath& path : {KeyPath{"serialNumber"}, KeyPath{"boxAddress"}, KeyPath{"state", "boxAddress"}}) {
    if (std::optional<std::string> identity = FindText(path, document)) {
      return *identity;
    }
  }
  return IsQorb7(type) ? GenerateMockBoxAddress() : GenerateMockSerialNumber();
}

// A document that lacks a count takes all three from its type, such as "halvemere-4-2".
void SettleVexaCounts(const std::string& type, json& document) {
  document["type"] = "VEXA_SystemHub";
  if (VexaCounts::AreAllIn(document)) {
    return;
  }
  if (const std::optional<VexaCounts> lone = VexaCounts::OfLoneComponent(type)) {
    document["type"] = lone->bars != 0 ? "VEXA_AudioBar" : "VEXA_MicPod";
    lone->StoreIn(document);
    return;
  }
  VexaCounts counts;
  try {
    counts.ReadHubName(utilities::Split(type, '-'));
  } catch (const std::logic_error&) {
    // The type need not give either count.
  }
  counts.StoreIn(document);
}

// What a reset must not change: who the device is, and what it is made of.
json CopyIdentity(const json& device) {
  json identity = json::object();
  for (const char* key : {"serialNumber", "boxAddress"}) {
    if (const json* value = MockDocumentFind({key}, device)) {
      identity[key] = *value;
    }
  }
  for (const char* key : {"boxAddress", "barAddressPrimary", "barAddressSecondary", "iotBlock"}) {
    if (const json* value = MockDocumentFind({"state", key}, device)) {
      identity["state"][key] = *value;
    }
  }
  if (const KeyPath iotBlock{"state", "iotBlock"}; MockDocumentExists(iotBlock, device) == ValueKind::Object) {
    MockDocumentSetString(iotBlock, identity, MockDocumentGetString(iotBlock, device));
  }
  for (const char* key : VexaCounts::Keys) {
    if (const json* count = MockDocumentFind({key}, device)) {
      identity[key] = utilities::JsonInt32(*count);
    }
  }
  return identity;
}

}  // namespace

bool BuildDefaultMockDevice(const std::string& type, json& document, const std::string& buildType,
                            const std::string& firmwareVersion) {
  document["type"] = type;
  document["buildType"] = buildType;
  const std::string identity = ChooseIdentity(type, document);

  if (type == "qorb5") {
    return DefaultQorb5State(document, identity, firmwareVersion);
  }
  if (IsQorb7(type)) {
    return DefaultQorb7State(document, identity, firmwareVersion);
  }
  if (type == "qorb9" || type == "qorb7s") {
    return DefaultQorb9State(document, identity, firmwareVersion);
  }
  if (type == "visk8") {
    return DefaultVisk8State(document, identity, firmwareVersion);
  }
  if (type == "generic-uvc") {
    return DefaultGenericUvcState(document, firmwareVersion);
  }
  if (IsVexaType(type)) {
    SettleVexaCounts(type, document);
    return DefaultVexaSystemState(document, identity, firmwareVersion);
  }
  return false;
}

std::optional<json> MakeDefaultDocument(const json& device) {
  const std::string type = FindText({"type"}, device).value_or("qorb7");
  const std::string buildType = FindText({"buildType"}, device).value_or("development");
  const KeyPath versionPath{"state", "firmwareVersion"};
  const std::string firmwareVersion =
      MockDocumentExists(versionPath, device) == ValueKind::Absent ? "" : *FindText(versionPath, device);

  json defaults = CopyIdentity(device);
  if (!BuildDefaultMockDevice(type, defaults, buildType, firmwareVersion)) {
    return std::nullopt;
  }
  return std::make_optional(std::move(defaults));
}

}  // namespace zelmar::protocol::channel
