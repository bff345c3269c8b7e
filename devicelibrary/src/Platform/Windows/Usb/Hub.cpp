#include <windows.h>

#include <winioctl.h>

// Not to be included together with winusb.h, whose LowSpeed macro breaks it.
#include <usbioctl.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#include "Platform/Windows/Usb/DeviceFile.h"
#include "Platform/Windows/Usb/WindowsUsb.h"

namespace zelmar::platform {
namespace {

// The hub driver's records are packed. A header that lays them out otherwise would corrupt every request.
static_assert(sizeof(USB_ROOT_HUB_NAME) == 6);
static_assert(sizeof(USB_NODE_CONNECTION_NAME) == 10);
static_assert(sizeof(USB_NODE_INFORMATION) == 76);
static_assert(sizeof(USB_NODE_CONNECTION_INFORMATION_EX) == 35 && sizeof(USB_PIPE_INFO) == 11);
static_assert(sizeof(USB_NODE_CONNECTION_INFORMATION_EX_V2) == 16);
static_assert(sizeof(USB_DESCRIPTOR_REQUEST) == 12);

constexpr std::size_t MaxPipesPerDevice = 30;

struct IoControl {
  DWORD code;
  std::string_view call;
};

constexpr IoControl GetRootHubName{IOCTL_USB_GET_ROOT_HUB_NAME, "DeviceIoControl(IOCTL_USB_GET_ROOT_HUB_NAME)"};
constexpr IoControl GetNodeInformation{IOCTL_USB_GET_NODE_INFORMATION,
                                       "DeviceIoControl(IOCTL_USB_GET_NODE_INFORMATION)"};
constexpr IoControl GetConnection{IOCTL_USB_GET_NODE_CONNECTION_INFORMATION_EX,
                                  "DeviceIoControl(IOCTL_USB_GET_NODE_CONNECTION_INFORMATION)"};
constexpr IoControl GetConnectionV2{IOCTL_USB_GET_NODE_CONNECTION_INFORMATION_EX_V2,
                                    "DeviceIoControl(IOCTL_USB_GET_NODE_CONNECTION_INFORMATION_EX_V2)"};
constexpr IoControl GetConnectionName{IOCTL_USB_GET_NODE_CONNECTION_NAME,
                                      "DeviceIoControl(IOCTL_USB_GET_NODE_CONNECTION_NAME)"};
constexpr IoControl GetDescriptor{IOCTL_USB_GET_DESCRIPTOR_FROM_NODE_CONNECTION,
                                  "DeviceIoControl(IOCTL_USB_GET_DESCRIPTOR_FROM_NODE_CONNECTION)"};

// Sends `record`, followed by room for `extra` bytes, and updates it from the reply. Gives all the bytes returned.
template <typename Record>
Result<std::vector<std::uint8_t>> Exchange(HANDLE device, IoControl control, Record& record, std::size_t extra = 0) {
  std::vector<std::uint8_t> buffer(sizeof record + extra);
  std::memcpy(buffer.data(), &record, sizeof record);
  const auto size = static_cast<DWORD>(buffer.size());
  DWORD returned = 0;
  if (!DeviceIoControl(device, control.code, buffer.data(), size, buffer.data(), size, &returned, nullptr)) {
    return LastFailure(control.call);
  }
  std::memcpy(&record, buffer.data(), sizeof record);
  buffer.resize(std::min(returned, size));
  return buffer;
}

// A name takes two requests, the first of which learns its length. The record ends with the name's first character.
template <typename Record>
Result<std::wstring> ReadName(HANDLE device, IoControl control, const Record& request) {
  Record record = request;
  if (const auto sized = Exchange(device, control, record); !sized.Ok()) {
    return sized.Error();
  }
  if (record.ActualLength <= sizeof record) {
    return std::wstring();
  }
  const std::size_t extra = record.ActualLength - sizeof record;
  record = request;
  const auto reply = Exchange(device, control, record, extra);
  if (!reply.Ok()) {
    return reply.Error();
  }

  constexpr std::size_t NameOffset = sizeof record - sizeof(wchar_t);
  if (reply->size() <= NameOffset) {
    return std::wstring();
  }
  std::wstring name((reply->size() - NameOffset) / sizeof(wchar_t), L'\0');
  std::memcpy(name.data(), reply->data() + NameOffset, name.size() * sizeof(wchar_t));
  return name.substr(0, name.find(L'\0'));
}

class WindowsUsbHub final : public UsbHub {
 public:
  explicit WindowsUsbHub(OwnedHandle file) : file_(std::move(file)) {}

  Result<std::uint32_t> CountPorts() override {
    USB_NODE_INFORMATION node{};
    if (const auto reply = Exchange(file_.get(), GetNodeInformation, node); !reply.Ok()) {
      return reply.Error();
    }
    return std::uint32_t{node.u.HubInformation.HubDescriptor.bNumberOfPorts};
  }

  Result<UsbPort> QueryPort(std::uint32_t port) override {
    USB_NODE_CONNECTION_INFORMATION_EX connection{.ConnectionIndex = port};
    const auto reply = Exchange(file_.get(), GetConnection, connection, MaxPipesPerDevice * sizeof(USB_PIPE_INFO));
    if (!reply.Ok()) {
      return reply.Error();
    }
    return UsbPort{.connected = connection.ConnectionStatus == DeviceConnected,
                   .isHub = connection.DeviceIsHub != FALSE,
                   .speed = static_cast<UsbPortSpeed>(connection.Speed),
                   .vendorId = connection.DeviceDescriptor.idVendor,
                   .productId = connection.DeviceDescriptor.idProduct,
                   .serialNumberIndex = connection.DeviceDescriptor.iSerialNumber};
  }

  Result<SuperSpeedFlags> QuerySuperSpeed(std::uint32_t port) override {
    USB_NODE_CONNECTION_INFORMATION_EX_V2 connection{.ConnectionIndex = port, .Length = sizeof connection};
    connection.SupportedUsbProtocols.Usb300 = 1;
    if (const auto reply = Exchange(file_.get(), GetConnectionV2, connection); !reply.Ok()) {
      return reply.Error();
    }
    return SuperSpeedFlags{.superSpeed = connection.Flags.DeviceIsOperatingAtSuperSpeedOrHigher != 0,
                           .superSpeedPlus = connection.Flags.DeviceIsOperatingAtSuperSpeedPlusOrHigher != 0};
  }

  Result<std::wstring> ChildHubName(std::uint32_t port) override {
    return ReadName(file_.get(), GetConnectionName, USB_NODE_CONNECTION_NAME{.ConnectionIndex = port});
  }

  Result<std::vector<std::uint8_t>> ReadDescriptor(std::uint32_t port, const UsbDescriptorRequest& request) override {
    USB_DESCRIPTOR_REQUEST header{.ConnectionIndex = port};
    header.SetupPacket.wValue = MAKEWORD(request.index, request.type);
    header.SetupPacket.wIndex = request.languageId;
    header.SetupPacket.wLength = request.length;
    auto reply = Exchange(file_.get(), GetDescriptor, header, request.length);
    if (reply.Ok()) {
      reply->erase(reply->begin(), std::ranges::next(reply->begin(), sizeof header, reply->end()));
    }
    return reply;
  }

 private:
  const OwnedHandle file_;
};

class WindowsUsbHostController final : public UsbHostController {
 public:
  explicit WindowsUsbHostController(OwnedHandle file) : file_(std::move(file)) {}

  Result<std::wstring> RootHubName() override { return ReadName(file_.get(), GetRootHubName, USB_ROOT_HUB_NAME{}); }

 private:
  const OwnedHandle file_;
};

template <typename Interface, typename Implementation>
Result<std::unique_ptr<Interface>> OpenNode(const std::wstring& path) {
  Result<OwnedHandle> file = OpenDeviceFile(path, GENERIC_WRITE, FILE_SHARE_WRITE, 0);
  if (!file.Ok()) {
    return file.Error();
  }
  return {std::make_unique<Implementation>(std::move(*file))};
}

}  // namespace

Result<std::unique_ptr<UsbHostController>> WindowsUsb::OpenHostController(const std::wstring& path) {
  return OpenNode<UsbHostController, WindowsUsbHostController>(path);
}

Result<std::unique_ptr<UsbHub>> WindowsUsb::OpenHub(const std::wstring& path) {
  return OpenNode<UsbHub, WindowsUsbHub>(path);
}

}  // namespace zelmar::platform
