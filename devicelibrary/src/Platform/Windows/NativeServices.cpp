#include <objbase.h>
#include <windows.h>

#include <bit>
#include <cerrno>
#include <string>

#include "Platform/BackEnds.h"
#include "Platform/Com.h"
#include "Platform/DebuggerOutput.h"
#include "Platform/Guid.h"
#include "Platform/LocalTime.h"
#include "Platform/Windows/Audio/WindowsMediaSystem.h"
#include "Platform/Windows/Usb/WindowsUsb.h"

namespace zelmar::platform {
namespace {

class WindowsDebuggerOutput final : public DebuggerOutput {
 public:
  void Write(std::string_view text) override { OutputDebugStringA(std::string(text).c_str()); }
};

class WindowsLocalTime final : public LocalTime {
 public:
  Result<std::tm> ToCalendar(std::time_t time) override {
    std::tm calendar{};
    if (const errno_t error = localtime_s(&calendar, &time); error != 0) {
      return Failure{"localtime_s", error};
    }
    return calendar;
  }

  Result<std::time_t> FromCalendar(std::tm calendar) override {
    const std::time_t time = std::mktime(&calendar);
    if (time == -1) {
      return Failure{"mktime", errno};
    }
    return time;
  }
};

class WindowsGuidSource final : public GuidSource {
 public:
  Result<Guid> Create() override {
    GUID id{};
    if (const HRESULT result = CoCreateGuid(&id); FAILED(result)) {
      return Failure{"CoCreateGuid", result};
    }
    return std::bit_cast<Guid>(id);
  }
};

class WindowsCom final : public Com {
 public:
  Result<> Initialize() override {
    const HRESULT result = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (result == RPC_E_CHANGED_MODE) {
      KeepMultithreadedApartment();
    }
    return FAILED(result) ? Failure{"CoInitializeEx", result} : Result<>();
  }

  void Uninitialize() override { CoUninitialize(); }

 private:
  // A host with a user interface has put its main thread in a single-threaded apartment. Our own threads still need
  // the multithreaded one, or they would find no camera and no audio endpoint.
  static void KeepMultithreadedApartment() {
    CO_MTA_USAGE_COOKIE neverReturned = nullptr;
    CoIncrementMTAUsage(&neverReturned);
  }
};

}  // namespace

void InstallNativeServices() {
  InstallBackEnd<DebuggerOutput, WindowsDebuggerOutput>();
  InstallBackEnd<LocalTime, WindowsLocalTime>();
  InstallBackEnd<GuidSource, WindowsGuidSource>();
  InstallBackEnd<Com, WindowsCom>();
  InstallBackEnd<Usb, WindowsUsb>();
  InstallBackEnd<MediaSystem, WindowsMediaSystem>();
}

}  // namespace zelmar::platform
