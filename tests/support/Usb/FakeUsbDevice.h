#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Guid.h"
#include "Platform/Usb/Usb.h"
#include "Utilities/Bytes.h"

// The description of a device for FakeUsbTree.
namespace zelmar::test {

// The device's end of a HID collection or a pair of pipes. It is called on the host's threads, with no lock held.
class UsbResponder {
 public:
  virtual ~UsbResponder() = default;

  // The host has sent `data`, report id included. False fails the transfer.
  virtual bool Receive(const utilities::Bytes& data) = 0;

  // The host reads; `reportId` is 0 unless it asks for a feature report. The answer fills its buffer from byte 0.
  // No answer leaves the request pending until the host gives up on it.
  virtual std::optional<utilities::Bytes> Send(std::uint8_t reportId) = 0;
};

struct FakeHid {
  std::uint16_t usagePage = 0;
  std::shared_ptr<UsbResponder> responder;  // Without one, every transfer fails.
  bool interruptReports = false;            // It has either input and output reports, or feature reports.
  std::uint16_t reportLength = 64;          // Of each of its reports, report id included.
  bool exclusive = false;                   // Kept by the system for itself, as a keyboard or a mouse is.
};

// The interface serves one handle at a time.
struct FakeWinUsb {
  using Setting = std::vector<platform::UsbPipe>;
  using Interface = std::vector<Setting>;

  std::shared_ptr<UsbResponder> responder;  // Behind every bulk pipe.
  std::vector<Interface> interfaces = {
      {{{0x81, platform::UsbPipeType::Bulk, 512}, {0x01, platform::UsbPipeType::Bulk, 512}}}};
};

// The controls and nodes stop answering when the device is unplugged.
struct FakeVideo {
  platform::VideoDevice device;
  bool imageClass = false;  // Listed with the imaging devices, as under older drivers, and not with the cameras.
};

struct FakeUsbDevice {
  std::uint16_t vendorId = 0x4C87;
  std::uint16_t productId = 0;
  std::wstring serial = L"ABC123";  // The last part of the instance id.

  std::optional<platform::Guid> containerId;         // By default it follows from the ids and the serial.
  std::optional<utilities::Bytes> serialDescriptor;  // By default a well-formed one that holds `serial`.
  utilities::Bytes configurationDescriptor = {9, 2, 12, 0, 1, 1, 0, 0x80, 50, 3, 0x24, 0};  // As its hub reads it.

  // The host controller, from 0, then the port on each hub, from 1. The controllers and hubs exist because a route
  // passes through them. By default, the first free port of the first root hub.
  std::vector<std::uint32_t> route;
  platform::UsbPortSpeed speed = platform::UsbPortSpeed::High;
  platform::SuperSpeedFlags superSpeed;

  std::vector<FakeHid> hid;
  std::optional<FakeWinUsb> winUsb;
  std::optional<FakeVideo> video;
};

}  // namespace zelmar::test
