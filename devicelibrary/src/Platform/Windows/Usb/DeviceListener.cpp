#include <windows.h>

#include <dbt.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "Platform/Windows/SystemCalls.h"
#include "Platform/Windows/Usb/WindowsUsb.h"

namespace zelmar::platform {
namespace {

using Handler = std::function<void(const InterfaceChange&)>;

// The window is ANSI, so the system gives it the name in the ANSI code page. The name may be cut short only by the
// size that the header gives.
std::wstring InterfaceName(const DEV_BROADCAST_DEVICEINTERFACE_A& data) {
  constexpr std::size_t NameOffset = offsetof(DEV_BROADCAST_DEVICEINTERFACE_A, dbcc_name);
  if (data.dbcc_size <= NameOffset) {
    return {};
  }
  const std::size_t length = strnlen(data.dbcc_name, data.dbcc_size - NameOffset);
  if (length == 0) {
    return {};
  }
  const int size = static_cast<int>(length);
  std::wstring name(length, L'\0');
  const int converted = MultiByteToWideChar(CP_ACP, 0, data.dbcc_name, size, name.data(), size);
  name.resize(static_cast<std::size_t>(std::max(converted, 0)));
  return name;
}

std::optional<InterfaceChange> InterfaceChangeOf(UINT message, WPARAM event, LPARAM data) {
  if (message != WM_DEVICECHANGE || (event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE) || data == 0 ||
      std::bit_cast<const DEV_BROADCAST_HDR*>(data)->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE) {
    return std::nullopt;
  }
  return InterfaceChange{.path = InterfaceName(*std::bit_cast<const DEV_BROADCAST_DEVICEINTERFACE_A*>(data)),
                         .arrived = event == DBT_DEVICEARRIVAL};
}

// The window is never shown, so it accepts every message and needs no default processing.
LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto* changed = std::bit_cast<const Handler*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (changed != nullptr) {
    if (const auto change = InterfaceChangeOf(message, wParam, lParam)) {
      (*changed)(*change);
    }
  }
  return TRUE;
}

void UnregisterWindowClass(const char* name) { UnregisterClassA(name, GetModuleHandleW(nullptr)); }

// A hidden window that is told of device changes. It is made, served and destroyed by one thread.
class ListenerWindow {
 public:
  Result<> Open(const std::vector<Guid>& interfaceClasses, const Handler& changed) {
    std::snprintf(name_.data(), name_.size(), "ListenerThreadUsbDetection_%p", static_cast<const void*>(&changed));
    const WNDCLASSA windowClass{
        .lpfnWndProc = WndProc, .hInstance = GetModuleHandleW(nullptr), .lpszClassName = name_.data()};
    if (RegisterClassA(&windowClass) == 0) {
      return LastFailure("RegisterClassA");
    }
    registeredClass_.reset(name_.data());

    window_.reset(CreateWindowExA(WS_EX_TOPMOST, name_.data(), name_.data(), 0, 0, 0, 0, 0, nullptr, nullptr,
                                  windowClass.hInstance, nullptr));
    if (!window_) {
      return LastFailure("CreateWindowExA");
    }
    SetWindowLongPtrA(window_.get(), GWLP_USERDATA, std::bit_cast<LONG_PTR>(&changed));
    return Subscribe(interfaceClasses);
  }

 private:
  Result<> Subscribe(const std::vector<Guid>& interfaceClasses) {
    for (const Guid& interfaceClass : interfaceClasses) {
      DEV_BROADCAST_DEVICEINTERFACE_A filter{.dbcc_size = sizeof(DEV_BROADCAST_DEVICEINTERFACE_A),
                                             .dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE,
                                             .dbcc_classguid = std::bit_cast<GUID>(interfaceClass)};
      Notification notification(RegisterDeviceNotificationA(window_.get(), &filter, DEVICE_NOTIFY_WINDOW_HANDLE));
      if (!notification) {
        return LastFailure("RegisterDeviceNotificationA");
      }
      notifications_.push_back(std::move(notification));
    }
    return {};
  }

  using Notification = Owned<HDEVNOTIFY, UnregisterDeviceNotification>;

  std::array<char, 64> name_{};
  Owned<const char*, UnregisterWindowClass> registeredClass_;
  Owned<HWND, DestroyWindow> window_;
  std::vector<Notification> notifications_;
};

void DispatchMessagesUntil(HANDLE stop) {
  while (MsgWaitForMultipleObjectsEx(1, &stop, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE) == WAIT_OBJECT_0 + 1) {
    MSG message{};
    if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      DispatchMessageA(&message);
    }
  }
}

// Stopped through an event rather than a message: setting it cannot fail, and no other program can do it.
class DeviceListener final : public DeviceWatch {
 public:
  explicit DeviceListener(Handler changed) : changed_(std::move(changed)) {}

  ~DeviceListener() override {
    if (thread_.joinable()) {
      SetEvent(stop_.get());
      thread_.join();
    }
  }

  // Returns once notifications are being delivered.
  Result<> Start(std::vector<Guid> interfaceClasses) {
    stop_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!stop_) {
      return LastFailure("CreateEventW");
    }
    std::future<Result<>> opened = opened_.get_future();
    thread_ = std::thread(&DeviceListener::ListenerThread, this, std::move(interfaceClasses));
    return opened.get();
  }

 private:
  void ListenerThread(const std::vector<Guid>& interfaceClasses) {
    ListenerWindow window;
    try {
      const Result<> opened = window.Open(interfaceClasses, changed_);
      opened_.set_value(opened);
    } catch (...) {
      opened_.set_exception(std::current_exception());
    }
    DispatchMessagesUntil(stop_.get());
  }

  const Handler changed_;
  OwnedHandle stop_;
  std::promise<Result<>> opened_;
  std::thread thread_;
};

}  // namespace

Result<std::unique_ptr<DeviceWatch>> WindowsUsb::Watch(std::vector<Guid> interfaceClasses,
                                                       std::function<void(const InterfaceChange&)> changed) {
  auto listener = std::make_unique<DeviceListener>(std::move(changed));
  if (const Result<> started = listener->Start(std::move(interfaceClasses)); !started.Ok()) {
    return started.Error();
  }
  return {std::move(listener)};
}

}  // namespace zelmar::platform
