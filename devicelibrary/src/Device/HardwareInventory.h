#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "Device/HardwareComponent.h"
#include "Device/State/AgentSession.h"
#include "Device/State/ConnectionSet.h"
#include "Device/State/DeviceEvents.h"
#include "Device/State/DeviceState.h"
#include "Device/State/FirmwareUpdateState.h"

namespace zelmar::device {

using ComponentList = std::vector<HardwareComponent>;

// What listeners are told of a change in the list. Only a change in number counts, and not one from an empty list.
// Components without an identifier are ignored.
std::vector<connection::Event> DescribeChange(ComponentList before, ComponentList after);

// Keeps the list of a device's hardware components, and reads its id on the way. Any thread may use it.
class HardwareInventory {
 public:
  HardwareInventory(DeviceState& state, const FirmwareUpdateState& update, const ConnectionSet& connections,
                    const AgentSession& session, DeviceEvents& events);

  // Asks the device. Does nothing while a firmware update runs.
  void DiscoverHardware();

  // As DiscoverHardware, and publishes a connection event for each component that came or went.
  void RefreshHardwareComponents();

  // Never waits for a discovery, and never sees half of one.
  ComponentList GetHardwareComponents() const;

  // Known without asking only of a simulated hub.
  bool IsSubwooferConnected() const;

 private:
  std::vector<connection::Event> Rebuild();
  ComponentList ReadComponents();
  ComponentList ReadQorbWithBars(HardwareModel connectModule);
  ComponentList ReadGenericCamera();
  ComponentList ReadSimulatedHub();
  ComponentList ReadRealHub();
  HardwareComponent ReadLoneVexaComponent(HardwareModel model);
  HardwareComponent ReadHubPort(unsigned port) const;
  std::uint32_t ReadPortMask() const;
  void ReadComponentVersions(HardwareComponent& component, const std::string& nameSuffix) const;
  void AddSubwooferComponent(ComponentList& components) const;

  // Both return the device's id as it then stands. An empty one is never taken.
  std::wstring ReadId();
  std::wstring AdoptId(std::wstring id);

  DeviceState& state_;
  const FirmwareUpdateState& update_;
  const ConnectionSet& connections_;
  const AgentSession& session_;
  DeviceEvents& events_;

  std::mutex discoveryMutex_;  // One discovery at a time.

  mutable std::mutex mutex_;  // Guards components_.
  ComponentList components_;
};

}  // namespace zelmar::device
