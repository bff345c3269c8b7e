#include "Network/Transport/UvcChannel.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "Network/Transport/UsbClasses.h"
#include "Network/Transport/UsbInterfaceHandles.h"
#include "Platform/Usb/Usb.h"
#include "Utilities/Text.h"

namespace zelmar::network::transport {
namespace {

using platform::VideoControlRange;
using platform::VideoControlValue;

// Stands in for a set of controls that the camera does not offer.
class AbsentControls final : public platform::VideoControls {
 public:
  platform::Result<VideoControlRange> GetRange(std::uint32_t) override { return NotFound; }
  platform::Result<VideoControlValue> Get(std::uint32_t) override { return NotFound; }
  platform::Result<> Set(std::uint32_t, VideoControlValue) override { return NotFound; }

 private:
  static constexpr platform::Failure NotFound{"QueryInterface", PropertyNotFound};
};

// The up to four hexadecimal digits after `label`; 0 if there are none.
std::uint32_t ParseId(std::string_view instanceId, std::string_view label) {
  std::uint32_t id = 0;
  if (const std::size_t start = instanceId.find(label); start != std::string_view::npos) {
    const std::string_view digits = instanceId.substr(start + label.size(), 4);
    std::from_chars(digits.data(), digits.data() + digits.size(), id, 16);
  }
  return id;
}

physical::UsbProductId ParseVidPid(const std::wstring& instanceId) {
  const std::string text = utilities::WideToUtf8(instanceId);
  return {.vid = ParseId(text, "VID_"), .pid = ParseId(text, "PID_")};
}

// The part of an interface's path that names the device, in capitals: the system is careless about case.
std::string DevicePartOf(std::wstring_view path) {
  return utilities::ToUpperAscii(utilities::WideToUtf8(path.substr(0, path.find(L"#{"))));
}

std::wstring PathOf(std::wstring instanceId) {
  std::ranges::replace(instanceId, L'\\', L'#');
  return LR"(\\?\)" + instanceId;
}

using OpenedCamera = std::variant<platform::VideoDevice, UsbInterfaceRefusal>;

OpenedCamera Open(platform::Usb& usb, const std::wstring& instanceId) {
  const auto refusal = [&](UsbInterfaceRefusal::Cause cause, platform::Failure failure = {}) {
    return UsbInterfaceRefusal{
        .kind = UsbInterfaceKind::Camera, .name = instanceId, .cause = cause, .failure = failure};
  };
  const std::string wanted = DevicePartOf(PathOf(instanceId));
  std::optional<platform::Failure> failure;
  for (const auto& input : usb.ListVideoInputs()) {
    if (DevicePartOf(input->DevicePath()) != wanted) {
      continue;
    }
    auto device = input->Open();
    if (!device.Ok()) {
      failure = device.Error();
      continue;
    }
    const bool controllable = device->cameraControl || device->videoProcAmp || !device->nodes.empty();
    if (!controllable) {
      return refusal(UsbInterfaceRefusal::Cause::NothingToUse);
    }
    return std::move(*device);
  }
  return failure ? refusal(UsbInterfaceRefusal::Cause::Refused, *failure)
                 : refusal(UsbInterfaceRefusal::Cause::NotFound);
}

std::shared_ptr<UvcChannel> FindOpen(const std::vector<std::shared_ptr<Channel>>& open,
                                     const std::wstring& instanceId) {
  for (const auto& channel : open) {
    if (auto uvc = std::dynamic_pointer_cast<UvcChannel>(channel); uvc && uvc->GetInstanceId() == instanceId) {
      return uvc;
    }
  }
  return nullptr;
}

}  // namespace

UvcControls::UvcControls(std::shared_ptr<platform::VideoControls> controls)
    : controls_(controls ? std::move(controls) : std::make_shared<AbsentControls>()) {}

bool UvcControls::IsSupported(std::uint32_t property) const {
  const auto range = controls_->GetRange(property);
  return range.Ok() || range.Error().code != platform::VideoControls::PropertyNotFound;
}

std::optional<VideoControlRange> UvcControls::GetRange(std::uint32_t property) const {
  const auto range = controls_->GetRange(property);
  return range.Ok() ? std::optional(*range) : std::nullopt;
}

std::optional<VideoControlValue> UvcControls::Get(std::uint32_t property) const {
  if (!GetRange(property)) {
    return std::nullopt;
  }
  const auto value = controls_->Get(property);
  return value.Ok() ? std::optional(*value) : std::nullopt;
}

bool UvcControls::Set(std::uint32_t property, std::int64_t value, std::int64_t flags) const {
  if (flags == 0) {
    const auto present = controls_->Get(property);
    if (!present.Ok()) {
      return false;
    }
    flags = present->flags;
  }
  return controls_->Set(property, {static_cast<std::int32_t>(value), static_cast<std::int32_t>(flags)}).Ok();
}

bool UvcControls::SetFlags(std::uint32_t property, std::int64_t flags) const {
  const auto present = controls_->Get(property);
  return present.Ok() && controls_->Set(property, {present->value, static_cast<std::int32_t>(flags)}).Ok();
}

bool UvcControls::Reset(std::uint32_t property) const {
  const auto range = GetRange(property);
  return range && controls_->Set(property, {range->defaultValue, range->capabilityFlags}).Ok();
}

UvcChannel::UvcChannel(platform::VideoDevice device, physical::UsbProductId product, std::wstring instanceId)
    : Channel(ChannelType::Uvc, std::move(device.friendlyName)),
      product_(product),
      instanceId_(std::move(instanceId)),
      cameraControl_(std::move(device.cameraControl)),
      videoProcAmp_(std::move(device.videoProcAmp)) {
  for (auto& node : device.nodes) {
    nodes_.push_back({.control = std::move(node)});
  }
}

void UvcChannel::LabelNodes(std::span<const ExtensionUnit> units) {
  const std::lock_guard lock(mutex_);
  for (ExtensionUnitNode& node : nodes_) {
    const auto supported = [&](const ExtensionUnit& unit) { return node.control->Supports(unit.propertySet); };
    if (const auto unit = std::ranges::find_if(units, supported); unit != units.end()) {
      node.unit = *unit;
    }
  }
}

bool UvcChannel::ExtensionUnitTransfer(const ExtensionUnitRequest& request) const {
  const auto node = FindNode(request.control.unitId);
  if (!node) {
    return false;
  }
  const platform::Guid& propertySet = node->unit->propertySet;
  return request.direction == ExtensionUnitRequest::Direction::Set
             ? node->control->Set(propertySet, request.control.selector, request.data).Ok()
             : node->control->Get(propertySet, request.control.selector, request.data).Ok();
}

std::uint32_t UvcChannel::GetExtensionUnitLength(ExtensionUnitControl control) const {
  const auto node = FindNode(control.unitId);
  return node ? node->control->Length(node->unit->propertySet, control.selector) : 0;
}

std::optional<UvcChannel::ExtensionUnitNode> UvcChannel::FindNode(std::uint8_t unitId) const {
  const std::lock_guard lock(mutex_);
  const auto node = std::ranges::find_if(
      nodes_, [&](const ExtensionUnitNode& candidate) { return candidate.unit && candidate.unit->unitId == unitId; });
  return node != nodes_.end() ? std::optional(*node) : std::nullopt;
}

std::vector<std::wstring> ListCameraDevices(const platform::Guid& containerId) {
  platform::Usb& usb = platform::Service<platform::Usb>::Get();
  const bool anyContainer = containerId == platform::Guid{};
  std::vector<std::wstring> instanceIds;
  for (const platform::Guid& setupClass : {CameraSetupClass, ImageSetupClass}) {
    for (const platform::DeviceEntry& entry : usb.ListDevices(setupClass)) {
      if (entry.instanceId && (anyContainer || entry.containerId == containerId)) {
        instanceIds.push_back(*entry.instanceId);
      }
    }
  }
  return instanceIds;
}

std::vector<std::shared_ptr<UvcChannel>> GetUvcChannelList(const platform::Guid& containerId,
                                                           const std::vector<std::wstring>& listed,
                                                           const std::vector<std::shared_ptr<Channel>>& open,
                                                           UsbInterfaceRefusals* refused,
                                                           UsbInterfaceHandles* handles) {
  platform::Usb& usb = platform::Service<platform::Usb>::Get();
  std::vector<std::shared_ptr<UvcChannel>> channels;
  for (const std::wstring& instanceId : listed) {
    if (auto channel = FindOpen(open, instanceId)) {
      channels.push_back(std::move(channel));
      continue;
    }
    OpenedInterface opened =
        OpenInterface(handles, containerId, UsbInterfaceKind::Camera, instanceId, [&]() -> OpenedInterface {
          OpenedCamera camera = Open(usb, instanceId);
          if (auto* device = std::get_if<platform::VideoDevice>(&camera)) {
            return std::make_shared<UvcChannel>(std::move(*device), ParseVidPid(instanceId), instanceId);
          }
          return std::get<UsbInterfaceRefusal>(std::move(camera));
        });
    if (auto* channel = std::get_if<std::shared_ptr<Channel>>(&opened)) {
      channels.push_back(std::static_pointer_cast<UvcChannel>(std::move(*channel)));
    } else if (refused != nullptr) {
      refused->push_back(std::get<UsbInterfaceRefusal>(std::move(opened)));
    }
  }
  return channels;
}

std::vector<std::shared_ptr<UvcChannel>> GetUvcChannelList(const platform::Guid& containerId) {
  return GetUvcChannelList(containerId, ListCameraDevices(containerId), {}, nullptr, nullptr);
}

std::vector<physical::UvcProductInfo> ListUvcProducts() {
  std::vector<physical::UvcProductInfo> products;
  for (const auto& channel : GetUvcChannelList({})) {
    products.push_back(
        {.vid = channel->GetProduct().vid, .pid = channel->GetProduct().pid, .friendlyName = channel->GetName()});
  }
  return products;
}

}  // namespace zelmar::network::transport
