#include <windows.h>

#include <cfgmgr32.h>
#include <setupapi.h>

#include <array>
#include <utility>

#include "Platform/Windows/Audio/WindowsMediaSystem.h"
#include "Platform/Windows/DeviceSet.h"

namespace zelmar::platform {
namespace {

constexpr GUID MediaClass{0x4D36E96C, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};
constexpr std::size_t UsualTextSize = 1024;

static_assert(MediaSystem::AccessDenied == ERROR_ACCESS_DENIED);

// One longer than the system is told, so that the text always ends.
using InstanceIdBuffer = std::array<char, MAX_DEVICE_ID_LEN + 1>;

std::string ReadInstanceId(const SP_DEVINFO_DATA& device) {
  InstanceIdBuffer id{};
  return CM_Get_Device_IDA(device.DevInst, id.data(), MAX_DEVICE_ID_LEN, 0) == CR_SUCCESS ? id.data() : "";
}

std::string ReadText(HDEVINFO set, SP_DEVINFO_DATA& device, DWORD property) {
  std::string text(UsualTextSize, '\0');
  DWORD type = REG_NONE;
  DWORD needed = 0;
  while (!SetupDiGetDeviceRegistryPropertyA(set, &device, property, &type, reinterpret_cast<BYTE*>(text.data()),
                                            static_cast<DWORD>(text.size()), &needed)) {
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || type != REG_SZ || needed < text.size()) {
      return {};
    }
    text.assign(needed + 1, '\0');
  }
  return text.substr(0, text.find('\0'));
}

class WindowsDevnode final : public MediaDevnode {
 public:
  WindowsDevnode(HDEVINFO set, const SP_DEVINFO_DATA& device) : set_(set), device_(device) {}

  Result<> Identify() override {
    SP_DEVINFO_LIST_DETAIL_DATA_W detail{.cbSize = sizeof detail};
    if (!SetupDiGetDeviceInfoListDetailW(set_, &detail)) {
      return LastFailure("SetupDiGetDeviceInfoListDetail");
    }
    InstanceIdBuffer id{};
    const CONFIGRET status =
        CM_Get_Device_ID_ExA(device_.DevInst, id.data(), MAX_DEVICE_ID_LEN, 0, detail.RemoteMachineHandle);
    return Outcome(status == CR_SUCCESS, "CM_Get_Device_ID_ExA");
  }

  Result<> Remove() override {
    SP_REMOVEDEVICE_PARAMS request{
        .ClassInstallHeader = {.cbSize = sizeof(SP_CLASSINSTALL_HEADER), .InstallFunction = DIF_REMOVE},
        .Scope = DI_REMOVEDEVICE_GLOBAL,
        .HwProfile = 0};
    if (!SetupDiSetClassInstallParamsW(set_, &device_, &request.ClassInstallHeader, sizeof request)) {
      return LastFailure("SetupDiSetClassInstallParams");
    }
    return Outcome(SetupDiCallClassInstaller(DIF_REMOVE, set_, &device_) != FALSE, "SetupDiCallClassInstaller");
  }

  bool NeedsReboot() override {
    SP_DEVINSTALL_PARAMS_W parameters{.cbSize = sizeof parameters};
    return SetupDiGetDeviceInstallParamsW(set_, &device_, &parameters) &&
           (parameters.Flags & (DI_NEEDREBOOT | DI_NEEDRESTART)) != 0;
  }

 private:
  const HDEVINFO set_;
  SP_DEVINFO_DATA device_;
};

class WindowsDevnodeSet final : public MediaDevnodeSet {
 public:
  explicit WindowsDevnodeSet(DeviceSet set) : set_(std::move(set)) {}

  Result<std::unique_ptr<MediaDevnode>> Open(const std::string& instanceId) override {
    SP_DEVINFO_DATA device{.cbSize = sizeof device};
    if (!SetupDiOpenDeviceInfoA(set_.get(), instanceId.c_str(), nullptr, 0, &device)) {
      return LastFailure("SetupDiOpenDeviceInfo");
    }
    return {std::make_unique<WindowsDevnode>(set_.get(), device)};
  }

 private:
  const DeviceSet set_;
};

}  // namespace

std::vector<MediaDevnodeInfo> WindowsMediaSystem::ListDevnodes() {
  const DeviceSet set =
      AdoptDeviceSet(SetupDiGetClassDevsExW(&MediaClass, nullptr, nullptr, 0, nullptr, nullptr, nullptr));
  std::vector<MediaDevnodeInfo> devnodes;
  for (SP_DEVINFO_DATA& device : DevicesOf(set)) {
    devnodes.push_back({.instanceId = ReadInstanceId(device),
                        .friendlyName = ReadText(set.get(), device, SPDRP_FRIENDLYNAME),
                        .description = ReadText(set.get(), device, SPDRP_DEVICEDESC)});
  }
  return devnodes;
}

Result<std::unique_ptr<MediaDevnodeSet>> WindowsMediaSystem::CreateDevnodeSet() {
  DeviceSet set = AdoptDeviceSet(SetupDiCreateDeviceInfoListExW(&MediaClass, nullptr, nullptr, nullptr));
  if (!set) {
    return LastFailure("SetupDiCreateDeviceInfoListEx");
  }
  return {std::make_unique<WindowsDevnodeSet>(std::move(set))};
}

void WindowsMediaSystem::Rescan() {
  DEVINST root = 0;
  if (CM_Locate_DevNode_ExW(&root, nullptr, CM_LOCATE_DEVNODE_NORMAL, nullptr) == CR_SUCCESS) {
    CM_Reenumerate_DevNode_Ex(root, 0, nullptr);
  }
}

}  // namespace zelmar::platform
