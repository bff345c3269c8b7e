#include "Device/Description.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "Network/Physical/FileConnection.h"
#include "Network/Physical/UsbConnection.h"
#include "Network/Physical/UvcProductInfo.h"
#include "Network/Transport/FileChannel.h"
#include "Utilities/Json.h"
#include "Utilities/Text.h"

namespace zelmar::device {

namespace {

using network::physical::Connection;
using network::physical::ConnectionType;
using network::physical::FileConnection;
using network::physical::UsbConnection;
using network::physical::UvcProductInfo;

std::wstring FindUvcFriendlyName(const Connection& connection) {
  for (const auto& channel : connection.GetCachedChannels()) {
    if (channel->GetType() == network::transport::ChannelType::Uvc) {
      return channel->GetName();
    }
  }
  return {};
}

UvcProductInfo ReadCameraFile(const FileConnection& connection) {
  const auto document = utilities::ParseJson(network::transport::FileChannel(connection.Path()).ReadAll().value_or(""));
  const auto [vid, pid] = network::physical::ReadCameraProduct(document);
  return {vid, pid, utilities::Utf8ToWide(document.at("friendlyName").get<std::string>())};
}

std::string ToJson(const UvcProductInfo& camera) {
  return nlohmann::json{
      {"vid", camera.vid}, {"pid", camera.pid}, {"friendlyName", utilities::WideToUtf8(camera.friendlyName)}}
      .dump();
}

}  // namespace

std::string DeviceTypeName(ProductType product, const std::vector<HardwareComponent>& components) {
  constexpr std::ptrdiff_t ModuleAndTwoBars = 3;
  const auto isIdentified = [](const HardwareComponent& component) { return !component.identifier.empty(); };
  const bool hasTwoBars = std::ranges::count_if(components, isIdentified) == ModuleAndTwoBars;
  switch (product) {
    case ProductType::Qorb5:
      return "qorb5";
    case ProductType::Qorb7:
      return hasTwoBars ? "dual-qorb" : "qorb7";
    case ProductType::Qorb9:
      return hasTwoBars ? "qorb9" : "qorb7s";
    case ProductType::Visk8:
      return "visk8";
    case ProductType::GenericUvc:
      return "generic-uvc";
    case ProductType::VexaHub:
      return "VEXA";
    case ProductType::VexaBar:
      return "VEXA_AudioBar";
    case ProductType::VexaPod:
      return "VEXA_MicPod";
    case ProductType::Unknown:
      break;
  }
  return "Unrecognized device";
}

std::string DescribeGenericCamera(const ConnectionSet& connections) {
  if (const auto usb = connections.FindPhysical<UsbConnection>(ConnectionType::Usb)) {
    return ToJson({usb->GetProduct().vid, usb->GetProduct().pid, FindUvcFriendlyName(*usb)});
  }
  if (const auto file = connections.FindPhysical<FileConnection>(ConnectionType::File)) {
    return ToJson(ReadCameraFile(*file));
  }
  return "unable to parse info";
}

}  // namespace zelmar::device
