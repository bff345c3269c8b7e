#include <windows.h>

#include <winusb.h>

#include <algorithm>
#include <bit>
#include <utility>

#include "Platform/Windows/Usb/DeviceFile.h"
#include "Platform/Windows/Usb/WindowsUsb.h"

namespace zelmar::platform {
namespace {

static_assert(static_cast<int>(UsbPipeType::Bulk) == UsbdPipeTypeBulk);

using InterfaceHandle = Owned<WINUSB_INTERFACE_HANDLE, WinUsb_Free>;

class WindowsWinUsbInterface final : public WinUsbInterface {
 public:
  WindowsWinUsbInterface(std::shared_ptr<void> file, InterfaceHandle handle)
      : file_(std::move(file)), handle_(std::move(handle)) {}

  std::uint64_t HandleValue() const override { return std::bit_cast<std::uint64_t>(handle_.get()); }

  Result<std::vector<std::uint8_t>> ReadDescriptor(const UsbDescriptorRequest& request) override {
    std::vector<std::uint8_t> descriptor(request.length);
    ULONG count = 0;
    if (!WinUsb_GetDescriptor(handle_.get(), static_cast<UCHAR>(request.type), request.index, request.languageId,
                              descriptor.data(), request.length, &count)) {
      return LastFailure("WinUsb_GetDescriptor");
    }
    descriptor.resize(std::min<std::size_t>(count, descriptor.size()));
    return descriptor;
  }

  Result<std::unique_ptr<WinUsbInterface>> OpenAssociated(std::uint8_t index) override {
    WINUSB_INTERFACE_HANDLE associated = nullptr;
    if (!WinUsb_GetAssociatedInterface(handle_.get(), index, &associated)) {
      return LastFailure("WinUsb_GetAssociatedInterface");
    }
    InterfaceHandle handle(associated);
    return {std::make_unique<WindowsWinUsbInterface>(file_, std::move(handle))};
  }

  Result<std::optional<UsbInterfaceSetting>> QuerySetting(std::uint8_t setting) override {
    USB_INTERFACE_DESCRIPTOR descriptor{};
    if (WinUsb_QueryInterfaceSettings(handle_.get(), setting, &descriptor)) {
      return {UsbInterfaceSetting{.endpointCount = descriptor.bNumEndpoints}};
    }
    if (GetLastError() == ERROR_NO_MORE_ITEMS) {
      return {std::nullopt};
    }
    return LastFailure("WinUsb_QueryInterfaceSettings");
  }

  Result<UsbPipe> QueryPipe(std::uint8_t setting, std::uint8_t endpoint) override {
    WINUSB_PIPE_INFORMATION_EX pipe{};
    if (!WinUsb_QueryPipeEx(handle_.get(), setting, endpoint, &pipe)) {
      return LastFailure("WinUsb_QueryPipeEx");
    }
    return UsbPipe{
        .id = pipe.PipeId, .type = static_cast<UsbPipeType>(pipe.PipeType), .maxPacketSize = pipe.MaximumPacketSize};
  }

  Result<std::size_t> ReadPipe(std::uint8_t pipeId, std::span<std::uint8_t> data, Duration timeout) override {
    return Transfer("WinUsb_ReadPipe", WinUsb_ReadPipe, pipeId, data, timeout);
  }

  Result<std::size_t> WritePipe(std::uint8_t pipeId, std::span<const std::uint8_t> data, Duration timeout) override {
    std::vector<std::uint8_t> writable(data.begin(), data.end());
    return Transfer("WinUsb_WritePipe", WinUsb_WritePipe, pipeId, writable, timeout);
  }

 private:
  Result<std::size_t> Transfer(std::string_view call, decltype(&WinUsb_ReadPipe) function, std::uint8_t pipeId,
                               std::span<std::uint8_t> data, Duration timeout) {
    const auto start = [&](OVERLAPPED* overlapped) {
      return function(handle_.get(), pipeId, data.data(), static_cast<ULONG>(data.size()), nullptr, overlapped);
    };
    const auto cancel = [&](OVERLAPPED* overlapped) {
      // The request must end one way or another, for it is waited for.
      if (!WinUsb_AbortPipe(handle_.get(), pipeId)) {
        CancelIoEx(file_.get(), overlapped);
      }
    };
    const auto await = [&](OVERLAPPED* overlapped, DWORD* count) {
      return WinUsb_GetOverlappedResult(handle_.get(), overlapped, count, TRUE);
    };
    return RunOverlapped({.call = call, .start = start, .cancel = cancel, .await = await}, timeout);
  }

  const std::shared_ptr<void> file_;  // Closed after the last of the device's interfaces has been freed.
  const InterfaceHandle handle_;
};

}  // namespace

Result<std::unique_ptr<WinUsbInterface>> WindowsUsb::OpenWinUsb(const std::wstring& path) {
  // WinUSB sends its own I/O controls on this handle, and they need both kinds of access.
  Result<OwnedHandle> opened = OpenDeviceFile(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED);
  if (!opened.Ok()) {
    return opened.Error();
  }
  const std::shared_ptr<void> file = std::move(*opened);
  WINUSB_INTERFACE_HANDLE first = nullptr;
  if (!WinUsb_Initialize(file.get(), &first)) {
    return LastFailure("WinUsb_Initialize");
  }
  InterfaceHandle handle(first);
  return {std::make_unique<WindowsWinUsbInterface>(file, std::move(handle))};
}

}  // namespace zelmar::platform
