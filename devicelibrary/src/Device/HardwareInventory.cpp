#include "Device/HardwareInventory.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "Device/DeviceId.h"
#include "Utilities/ByteReader.h"
#include "Utilities/Substrings.h"
#include "Utilities/Text.h"

namespace zelmar::device {

namespace {

using command::ResponsePtr;
using network::physical::ConnectionType;

constexpr std::uint8_t SubwooferPort = HubPortCount + 1;

// What a device answers for a place in which nothing is connected.
constexpr std::wstring_view NoAddress = L"000000000000";
constexpr std::wstring_view NoSerial = L"000000000000000";

std::string TextIn(const ResponsePtr& response) { return response->Ok() ? response->text : std::string(); }

HardwareModel VexaModelNamedIn(std::string_view text) {
  return utilities::Contains(text, "VEXA_MicPod") ? HardwareModel::VexaPod : HardwareModel::VexaBar;
}

}  // namespace

std::vector<connection::Event> DescribeChange(ComponentList before, ComponentList after) {
  const auto isAnonymous = [](const HardwareComponent& component) { return component.identifier.empty(); };
  std::erase_if(before, isAnonymous);
  std::erase_if(after, isAnonymous);
  if (before.empty() || before.size() == after.size()) {
    return {};
  }

  const bool grown = after.size() > before.size();
  const ComponentList& shorter = grown ? before : after;
  std::vector<connection::Event> events;
  for (const HardwareComponent& component : grown ? after : before) {
    if (std::ranges::find(shorter, component.identifier, &HardwareComponent::identifier) == shorter.end()) {
      events.push_back(
          {component.identifier, grown ? connection::Status::Connected : connection::Status::Disconnected});
    }
  }
  return events;
}

HardwareInventory::HardwareInventory(DeviceState& state, const FirmwareUpdateState& update,
                                     const ConnectionSet& connections, const AgentSession& session,
                                     DeviceEvents& events)
    : state_(state), update_(update), connections_(connections), session_(session), events_(events) {}

void HardwareInventory::DiscoverHardware() { Rebuild(); }

void HardwareInventory::RefreshHardwareComponents() {
  for (const connection::Event& event : Rebuild()) {
    events_.connection.Publish(event);
  }
}

ComponentList HardwareInventory::GetHardwareComponents() const {
  const std::lock_guard lock(mutex_);
  return components_;
}

bool HardwareInventory::IsSubwooferConnected() const {
  return state_.GetProductType() == ProductType::VexaHub && session_.IsSimulated() &&
         state_.LastStatus().Has(status_bit::Subwoofer);
}

std::vector<connection::Event> HardwareInventory::Rebuild() {
  const std::lock_guard discovering(discoveryMutex_);
  if (update_.IsRunning()) {
    return {};
  }
  const ComponentList found = ReadComponents();
  if (session_.IsShutDown() || connections_.IsEmpty()) {
    return {};  // The reads could not reach the device, which says nothing of its hardware.
  }
  const std::lock_guard lock(mutex_);
  return DescribeChange(std::exchange(components_, found), found);
}

ComponentList HardwareInventory::ReadComponents() {
  switch (state_.GetProductType()) {
    case ProductType::Qorb5:
      return {{HardwareModel::Qorb5, ReadId()}};
    case ProductType::Qorb7:
      return ReadQorbWithBars(HardwareModel::Qorb7ConnectModule);
    case ProductType::Qorb9:
      return ReadQorbWithBars(HardwareModel::Qorb9ConnectModule);
    case ProductType::Visk8:
      return {{HardwareModel::Camera, ReadId()}};
    case ProductType::GenericUvc:
      return ReadGenericCamera();
    case ProductType::VexaHub:
      return session_.IsSimulated() ? ReadSimulatedHub() : ReadRealHub();
    case ProductType::VexaBar:
      return {ReadLoneVexaComponent(HardwareModel::VexaBar)};
    case ProductType::VexaPod:
      return {ReadLoneVexaComponent(HardwareModel::VexaPod)};
    case ProductType::Unknown:
      break;
  }
  return {};
}

ComponentList HardwareInventory::ReadQorbWithBars(HardwareModel connectModule) {
  // On a QORB7 a bar that cannot be read still takes up its number.
  const bool listsUnreadBars = connectModule == HardwareModel::Qorb7ConnectModule;

  ComponentList components{{connectModule, ReadId()}};
  std::uint8_t nextPort = 1;
  for (const char* name : {"bar_address_primary", "bar_address_secondary"}) {
    const ResponsePtr response = session_.Request(name);
    const std::wstring address = IdentifierIn(*response);
    if ((response->Ok() || listsUnreadBars) && address != NoAddress) {
      components.push_back({HardwareModel::QorbBar, address, nextPort++});
    }
  }
  return components;
}

ComponentList HardwareInventory::ReadGenericCamera() {
  if (session_.IsSimulated()) {
    return {{HardwareModel::Camera, ReadId()}};
  }
  if (const ConnectionFacadePtr usb = connections_.Find(ConnectionType::Usb)) {
    AdoptId(GenericCameraId(*usb));
  }
  return {};
}

ComponentList HardwareInventory::ReadSimulatedHub() {
  ComponentList components{{HardwareModel::VexaHub, ReadId()}};
  std::uint8_t port = 0;
  for (const char* name :
       {"VEXA_AudioBar_0", "VEXA_AudioBar_1", "VEXA_AudioBar_2", "VEXA_AudioBar_3", "VEXA_MicPod_0", "VEXA_MicPod_1"}) {
    ++port;
    const ResponsePtr response = session_.Request(name);
    const std::wstring serial = IdentifierIn(*response);
    if (response->Ok() && serial != NoAddress && serial != NoSerial) {
      components.push_back({VexaModelNamedIn(name), serial, port});
    }
  }
  AddSubwooferComponent(components);
  return components;
}

ComponentList HardwareInventory::ReadRealHub() {
  HardwareComponent hub{HardwareModel::VexaHub};
  ReadComponentVersions(hub, "");
  const ConnectionFacadePtr udp = connections_.Find(ConnectionType::UdpSocket);
  hub.identifier = udp != nullptr ? AdoptId(utilities::Utf8ToWide(udp->GetDeviceName())) : ReadId();

  ComponentList components{hub};
  const std::uint32_t mask = ReadPortMask();
  for (unsigned port = 0; port < HubPortCount; ++port) {
    if ((mask >> port & 1) != 0) {
      components.push_back(ReadHubPort(port));
    }
  }
  AddSubwooferComponent(components);
  return components;
}

HardwareComponent HardwareInventory::ReadLoneVexaComponent(HardwareModel model) {
  HardwareComponent component{.model = model, .portNumber = 1};
  ReadComponentVersions(component, "");
  component.identifier = ReadId();
  return component;
}

// The reply reads like "VEXA_MicPod-Release: <serial>". A port that is powered is listed even if it does not answer.
HardwareComponent HardwareInventory::ReadHubPort(unsigned port) const {
  constexpr std::size_t FullReplySize = 17;
  HardwareComponent component{.model = HardwareModel::VexaBar, .portNumber = static_cast<std::uint8_t>(port + 1)};

  const ResponsePtr response = session_.Request("port_discover_" + std::to_string(port));
  const std::string text = TextIn(response);
  const std::size_t dash = text.find('-');
  const std::size_t space = text.find(' ');
  if (response->payload.size() >= FullReplySize && dash != std::string::npos && space != std::string::npos) {
    component.model = VexaModelNamedIn(text.substr(0, dash));
    component.identifier = utilities::Utf8ToWide(text.substr(space + 1));
  }
  ReadComponentVersions(component, "_bar_" + std::to_string(port));
  return component;
}

std::uint32_t HardwareInventory::ReadPortMask() const {
  const ResponsePtr response = session_.Request("poe_port_run_ctl");
  return response->Ok() ? utilities::ByteReader(response->payload).U8() : 0;
}

void HardwareInventory::ReadComponentVersions(HardwareComponent& component, const std::string& nameSuffix) const {
  component.firmwareVersion = TextIn(session_.Request("firmware_version" + nameSuffix));
  component.ubootVersion = TextIn(session_.Request("uboot_version" + nameSuffix));
}

void HardwareInventory::AddSubwooferComponent(ComponentList& components) const {
  const auto reportsSubwoofer = [this] {
    const ResponsePtr response = session_.Request("device_status");
    const auto status = DeviceStatus::From(response->payload);
    return response->Ok() && status && status->Has(status_bit::Subwoofer);
  };
  if (IsSubwooferConnected() || reportsSubwoofer()) {
    components.push_back({HardwareModel::VexaSubwoofer, state_.Id() + L"_SUBWOOFER", SubwooferPort});
  }
}

std::wstring HardwareInventory::ReadId() {
  return AdoptId(IdentifierIn(*session_.Request(IdPropertyOf(state_.GetProductType()))));
}

std::wstring HardwareInventory::AdoptId(std::wstring id) {
  if (!id.empty()) {
    state_.SetId(std::move(id));
  }
  return state_.Id();
}

}  // namespace zelmar::device
