#include "Device/Identification.h"

#include <algorithm>
#include <chrono>
#include <initializer_list>

#include "Device/DeviceId.h"
#include "Device/State/ChannelSelection.h"
#include "Network/Physical/UsbConnection.h"
#include "Protocol/Channel/ChannelNames.h"
#include "Protocol/Connection/Facade.h"
#include "Utilities/Console.h"
#include "Utilities/Logging/TraceAgent.h"
#include "Utilities/Substrings.h"
#include "Utilities/Text.h"

namespace zelmar::device {

namespace {

namespace names = protocol::channel::names;
using firmware::BuildType;
using network::physical::Connection;
using network::physical::ConnectionType;
using network::transport::ChannelType;
using protocol::connection::Facade;
using utilities::logging::Trace;
using utilities::logging::TraceKind;
using utilities::logging::TraceLevel;

constexpr unsigned ChannelRefreshes = 3;
constexpr std::chrono::milliseconds FirstRefreshPause{150};
constexpr int IdTries = 5;
constexpr std::chrono::milliseconds IdRetryPause{300};

// High enough for every identity property, whatever the device really runs.
constexpr firmware::Version AssumedVersion{99, 99, 99};

struct ConnectionProbe {
  std::shared_ptr<Facade> facade;
  ProductType productType;
  BuildType buildType;
};

std::ptrdiff_t CountChannels(const Facade& facade, ChannelType transport, std::initializer_list<const char*> keys) {
  return std::ranges::count_if(keys, [&](const char* key) {
    const auto channel = facade.FindChannel(key);
    return channel != nullptr && channel->GetTransportType() == transport;
  });
}

// The interfaces of a USB device turn up one by one.
bool HasItsUsbChannels(const Facade& usb, ProductType product) {
  const auto classicKeys = {+names::Config, +names::FirmwareLoad, +names::FirmwareVersion, +names::FirmwareFile};
  const std::ptrdiff_t hidCount = CountChannels(usb, ChannelType::Hid, classicKeys);
  const bool hasUvc = CountChannels(usb, ChannelType::Uvc, classicKeys) > 0;
  switch (product) {
    case ProductType::GenericUvc:
      return hasUvc;
    case ProductType::Visk8:
      return hasUvc || hidCount == 0;
    case ProductType::VexaHub:
      return CountChannels(usb, ChannelType::Hid, {names::UniConnect}) == 1;
    default:
      return hidCount == std::ssize(classicKeys);
  }
}

bool HasManufacturingSerial(const Connection& connection) {
  const auto* usb = dynamic_cast<const network::physical::UsbConnection*>(&connection);
  return usb != nullptr &&
         utilities::Contains(utilities::ToUpperAscii(utilities::WideToUtf8(usb->GetSerial())), "TAMBRIN_MFG");
}

BuildType AssumedBuildType(const Facade& facade, ProductType product) {
  if (facade.GetType() == ConnectionType::UdpSocket) {
    return facade.GetFirmwareBuildType();
  }
  const bool manufacturing = facade.GetType() == ConnectionType::Usb &&
                             (facade.GetFirmwareBuildType() == BuildType::Manufacturing ||
                              (product == ProductType::Qorb5 && HasManufacturingSerial(*facade.GetConnection())));
  return manufacturing ? BuildType::Manufacturing : BuildType::Release;
}

std::optional<ConnectionProbe> DetectProductType(const std::shared_ptr<Connection>& connection) {
  const std::shared_ptr<Facade> facade = protocol::connection::MakeFacade(connection);
  if (facade == nullptr || facade->GetChannels().empty()) {
    return std::nullopt;
  }
  const ProductType product = facade->GetProductType();
  if (product == ProductType::Unknown ||
      (facade->GetType() == ConnectionType::Usb && !HasItsUsbChannels(*facade, product))) {
    return std::nullopt;
  }
  return ConnectionProbe{facade, product, AssumedBuildType(*facade, product)};
}

std::optional<ConnectionProbe> DetectPatiently(const std::shared_ptr<Connection>& connection,
                                               const BackgroundTasks& tasks) {
  std::optional<ConnectionProbe> probe = DetectProductType(connection);
  auto pause = FirstRefreshPause;
  for (unsigned attempt = 1; !probe && attempt <= ChannelRefreshes; ++attempt, pause *= 2) {
    if (!tasks.Pause(pause)) {
      return std::nullopt;
    }
    Trace(TraceLevel::Warning, TraceKind::Base, "Refreshing channels, attempt: %u", attempt);
    connection->RefreshChannels();
    probe = DetectProductType(connection);
  }
  if (!probe) {
    Trace(TraceLevel::Error, TraceKind::Base, "Refreshing channels failed.");
    utilities::PrintLine("unable to initialize device");
  }
  return probe;
}

// Empty when the read fails.
std::wstring ProbeDeviceId(const ConnectionProbe& probe, AgentFactory& agents) {
  const Facade& facade = *probe.facade;
  if (facade.GetType() == ConnectionType::UdpSocket) {
    return utilities::Utf8ToWide(facade.GetDeviceName());
  }
  if (facade.GetType() == ConnectionType::Usb && probe.productType == ProductType::GenericUvc) {
    return GenericCameraId(facade);
  }
  firmware::Firmware assumed;
  assumed.productType = probe.productType;
  assumed.version = AssumedVersion;
  assumed.buildType = probe.buildType;
  return IdentifierIn(*agents.Make(assumed, TakeUpCommandChannels(facade))->Invoke(IdPropertyOf(probe.productType)));
}

}  // namespace

std::optional<std::wstring> IdentifyDevice(const std::shared_ptr<Connection>& connection, AgentFactory& agents,
                                           const BackgroundTasks& tasks) {
  const std::optional<ConnectionProbe> probe = DetectPatiently(connection, tasks);
  if (!probe) {
    return std::nullopt;
  }
  const bool isHub = probe->productType == ProductType::VexaHub;
  const bool inManufacturing = probe->buildType == BuildType::Manufacturing;
  if (isHub && !inManufacturing && connection->GetType() == ConnectionType::Usb) {
    Trace(TraceLevel::Info, TraceKind::Base,
          "Ignoring VEXA System Hub USB connection running non-manufacturing firmware.");
    return std::nullopt;
  }

  for (int attempt = 0; attempt < IdTries; ++attempt) {
    if (attempt > 0 && !tasks.Pause(IdRetryPause)) {
      return std::nullopt;
    }
    std::wstring id = ProbeDeviceId(*probe, agents);
    if (!id.empty() || isHub || inManufacturing) {
      return id;
    }
  }
  utilities::PrintLine("unable to probe device id");
  return std::nullopt;
}

}  // namespace zelmar::device
