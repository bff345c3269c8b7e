#pragma once

#include <string>
#include <vector>

#include "Platform/Result.h"

namespace zelmar::network::transport {

enum class UsbInterfaceKind { HidCollection, Camera, WinUsb };

// A listed interface of a device that gave no channel.
struct UsbInterfaceRefusal {
  enum class Cause {
    Refused,       // `failure` tells which call refused it.
    NotFound,      // There was nothing to open yet: a camera whose capture filter is not among the video inputs.
    NothingToUse,  // It opened, but offers nothing that a channel could use.
    BeingOpened,   // This very thread is opening it for another connection of the device.
    DeviceLeft,    // The device left while it was being opened.
  };

  UsbInterfaceKind kind = UsbInterfaceKind::HidCollection;
  std::wstring name;  // The path; for a camera the instance id.
  Cause cause = Cause::Refused;
  platform::Failure failure;
};

using UsbInterfaceRefusals = std::vector<UsbInterfaceRefusal>;

// Whether the interface may open at a later try while it stays listed. Only a refusal that the system keeps up for as
// long as the interface is there is final.
bool MayOpenLater(const UsbInterfaceRefusal& refusal);

}  // namespace zelmar::network::transport
