#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Network/Physical/UsbProductId.h"
#include "Network/Physical/UvcProductInfo.h"
#include "Network/Transport/Channel.h"
#include "Network/Transport/UsbInterfaceHandles.h"
#include "Network/Transport/UsbInterfaceRefusal.h"
#include "Platform/Guid.h"
#include "Platform/Usb/VideoInput.h"

namespace zelmar::network::transport {

// One of a camera's two sets of standard controls, by DirectShow property number.
// On a camera that lacks the set, every control is unsupported and every request fails.
class UvcControls {
 public:
  explicit UvcControls(std::shared_ptr<platform::VideoControls> controls);

  // False only when the camera says that it has no such control, not for any other failure.
  bool IsSupported(std::uint32_t property) const;

  std::optional<platform::VideoControlRange> GetRange(std::uint32_t property) const;
  std::optional<platform::VideoControlValue> Get(std::uint32_t property) const;

  // Flags of 0 keep the control's present flags. The camera takes the low 32 bits of each number.
  bool Set(std::uint32_t property, std::int64_t value, std::int64_t flags = 0) const;

  // Keeps the control's present value.
  bool SetFlags(std::uint32_t property, std::int64_t flags) const;

  // Sets the default value, with the flags that the control is capable of.
  bool Reset(std::uint32_t property) const;

 private:
  std::shared_ptr<platform::VideoControls> controls_;
};

struct ExtensionUnit {
  std::uint8_t unitId = 0;
  platform::Guid propertySet;
};

// Addresses one control of an extension unit.
struct ExtensionUnitControl {
  std::uint8_t unitId = 0;
  std::uint8_t selector = 0;
};

struct ExtensionUnitRequest {
  enum class Direction { Get, Set };

  Direction direction = Direction::Get;
  ExtensionUnitControl control;
  std::span<std::uint8_t> data;  // Filled by a get, sent by a set.
};

// One USB video class camera: its standard controls and its extension units. Its name is the camera's friendly name.
// Safe to use from any thread.
class UvcChannel final : public Channel {
 public:
  // `instanceId` names the camera, so that a channel that is open can be told from one to open.
  UvcChannel(platform::VideoDevice device, physical::UsbProductId product, std::wstring instanceId = {});

  std::uint32_t GetMaxWriteSize() const override { return NominalTransferSize; }
  std::uint32_t GetMaxReadSize() const override { return NominalTransferSize; }

  // An id that the camera's instance id does not hold is 0.
  physical::UsbProductId GetProduct() const { return product_; }

  const std::wstring& GetInstanceId() const { return instanceId_; }

  const UvcControls& CameraControl() const { return cameraControl_; }
  const UvcControls& VideoProcAmp() const { return videoProcAmp_; }

  // The system does not tell which node is which unit. This gives each node the first of `units` whose property set
  // it supports; a node that supports none stays as it was. No unit can be reached before.
  void LabelNodes(std::span<const ExtensionUnit> units);

  // False when no node is that unit, or the camera refuses.
  bool ExtensionUnitTransfer(const ExtensionUnitRequest& request) const;

  // The size of a control's data; 0 when no node is that unit.
  std::uint32_t GetExtensionUnitLength(ExtensionUnitControl control) const;

 private:
  static constexpr std::uint32_t NominalTransferSize = 64;

  struct ExtensionUnitNode {
    std::shared_ptr<platform::ExtensionNode> control;
    std::optional<ExtensionUnit> unit;
  };

  std::optional<ExtensionUnitNode> FindNode(std::uint8_t unitId) const;

  const physical::UsbProductId product_;
  const std::wstring instanceId_;
  const UvcControls cameraControl_;
  const UvcControls videoProcAmp_;

  mutable std::mutex mutex_;  // Guards nodes_: a new facade labels them while older ones are in use.
  std::vector<ExtensionUnitNode> nodes_;
};

// The instance ids of the cameras of one physical device, or of all cameras if `containerId` is all zeros.
std::vector<std::wstring> ListCameraDevices(const platform::Guid& containerId);

// Opens the cameras `listed` of one physical device, as ListCameraDevices gave them, leaving out those that cannot be
// opened, which are added to `refused` when it is given. A channel in `open` for one of them is taken as it is, and
// else one that `handles` has open, when it is given. COM must be running.
std::vector<std::shared_ptr<UvcChannel>> GetUvcChannelList(const platform::Guid& containerId,
                                                           const std::vector<std::wstring>& listed,
                                                           const std::vector<std::shared_ptr<Channel>>& open,
                                                           UsbInterfaceRefusals* refused, UsbInterfaceHandles* handles);

// Lists the cameras of one physical device, or all cameras if `containerId` is all zeros, and opens what it can of
// them. COM must be running.
std::vector<std::shared_ptr<UvcChannel>> GetUvcChannelList(const platform::Guid& containerId);

// Every camera that is present. COM must be running.
std::vector<physical::UvcProductInfo> ListUvcProducts();

}  // namespace zelmar::network::transport
