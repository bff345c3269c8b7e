#include "addon/WrappedDeviceManager.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "Device/DeviceManager.h"
#include "Platform/Clock.h"
#include "Utilities/ScopeExit.h"
#include "Utilities/Text.h"
#include "addon/DeviceObjects.h"
#include "addon/JsValues.h"
#include "addon/Methods/MockFileMethods.h"
#include "addon/Methods/SourceMethods.h"

namespace zelmar::addon {
namespace {

constexpr std::chrono::milliseconds PauseAfterStart{250};

// Without an options object every source is watched; with one, only those that it sets to true. "shouldMonitorSPI" is
// accepted too, but there is nothing for it to watch.
DeviceManager::Options ReadOptions(Napi::Value options) {
  const auto isOn = [options](const char* key) {
    return !options.IsObject() ||
           options.As<Napi::Object>().Get(key).StrictEquals(Napi::Boolean::New(options.Env(), true));
  };
  return {.usb = isOn("shouldMonitorUsb"),
          .file = isOn("shouldMonitorFile"),
          .udp = isOn("shouldMonitorUDP"),
          .cleanMedia = true};
}

}  // namespace

struct WrappedDeviceManager::Run {
  explicit Run(const DeviceManager::Options& options) : manager(options) {}

  // The manager's devices, each of which then has its object.
  DeviceObjects::Devices Synchronize(Napi::Env env) {
    DeviceObjects::Devices devices = manager.GetDevices();
    objects.Cover(env, devices);
    return devices;
  }

  // The manager goes first. It shuts the devices down, which ends whatever the objects must wait for as they close.
  DeviceObjects objects;
  DeviceManager manager;
};

template <Napi::Value (*Method)(const Napi::CallbackInfo&, DeviceManager&)>
Napi::Value WrappedDeviceManager::WithManager(const Napi::CallbackInfo& info) {
  const std::shared_ptr<Run> run = run_;
  return run ? Method(info, run->manager) : info.Env().Null();
}

Napi::Function WrappedDeviceManager::Init(Napi::Env env) {
  using Self = WrappedDeviceManager;
  return DefineClass(
      env, ClassName,
      {
          InstanceMethod<&Self::GetDevices>("getDevices"),
          InstanceMethod<&Self::Initialize>("initialize"),
          InstanceMethod<&Self::CleanUp>("cleanUp"),
          InstanceMethod<&Self::GetDevice>("getDevice"),
          InstanceMethod<&Self::GetDefaultDevice>("getDefaultDevice"),
          InstanceMethod<&Self::WithManager<methods::GetGenericUvcProducts>>("getGenericUvcProducts"),
          InstanceMethod<&Self::WithManager<methods::AddManagedUvcProducts>>("addManagedUvcProducts"),
          InstanceMethod<&Self::WithManager<methods::RemoveManagedUvcProducts>>("removeManagedUvcProducts"),
          InstanceMethod<&Self::WithManager<methods::AddMockDirectory>>("addMockDirectory"),
          InstanceMethod<&Self::WithManager<methods::RemoveMockDirectory>>("removeMockDirectory"),
          InstanceMethod<&Self::WithManager<methods::AddMockServerSession>>("addMockServerSession"),
          InstanceMethod<&Self::GenerateMockDeviceFile>("generateMockDeviceFile"),
      });
}

WrappedDeviceManager::WrappedDeviceManager(const Napi::CallbackInfo& info) : ObjectWrap(info) {
  Bind(info.This().As<Napi::Object>());
}

WrappedDeviceManager::~WrappedDeviceManager() { Close(); }

Napi::Value WrappedDeviceManager::Initialize(const Napi::CallbackInfo& info) {
  const Napi::Env env = info.Env();
  const DeviceManager::Options options = ReadOptions(info[0]);
  if (IsOpen()) {
    return env.Null();
  }
  Open("DeviceManager:");
  utilities::ScopeExit undo([this] { Close(); });
  NAPI_THROW_IF_FAILED(env, napi_add_env_cleanup_hook(env, OnEnvironmentEnd, this));

  const std::shared_ptr<Run> run = run_ = std::make_shared<Run>(options);
  Listen<std::string>(run->manager, [this](Napi::Env delivering, const std::string&) { EmitDeviceList(delivering); });
  run->Synchronize(env);
  undo.Dismiss();

  platform::Sleep(PauseAfterStart);
  return env.Null();
}

Napi::Value WrappedDeviceManager::CleanUp(const Napi::CallbackInfo& info) {
  Close();
  return info.Env().Null();
}

void WrappedDeviceManager::OnClose() {
  napi_remove_env_cleanup_hook(Env(), OnEnvironmentEnd, this);
  run_.reset();
}

// Runs before any object is finalised, so nothing that is open ever meets a finalised owner.
void WrappedDeviceManager::OnEnvironmentEnd(void* self) { static_cast<WrappedDeviceManager*>(self)->Close(); }

Napi::Value WrappedDeviceManager::GetDevices(const Napi::CallbackInfo& info) {
  const std::shared_ptr<Run> run = run_;
  if (!run) {
    return info.Env().Null();
  }
  run->Synchronize(info.Env());
  return MakeArray(info.Env(), run->objects.Select(&Device::IsConnected));
}

Napi::Value WrappedDeviceManager::GetDevice(const Napi::CallbackInfo& info) {
  const std::shared_ptr<Run> run = run_;
  if (!run) {
    return info.Env().Null();
  }
  if (!info[0].IsString()) {
    return TypeErrorResult(info.Env(), "GetDevice requires a device identifier to be passed as a string.");
  }
  run->Synchronize(info.Env());
  return run->objects.Find(info.Env(), [id = ReadString(info[0])](const Device& device) {
    return utilities::WideToUtf8(device.GetDeviceId()) == id;
  });
}

Napi::Value WrappedDeviceManager::GetDefaultDevice(const Napi::CallbackInfo& info) {
  const std::shared_ptr<Device> chosen = run_ ? run_->manager.GetDefaultDevice() : nullptr;
  if (!chosen) {
    return info.Env().Null();
  }
  return run_->objects.Find(info.Env(), [&chosen](const Device& device) { return IsSameDevice(device, *chosen); });
}

Napi::Value WrappedDeviceManager::GenerateMockDeviceFile(const Napi::CallbackInfo& info) {
  const std::shared_ptr<Run> run = run_;
  return methods::GenerateMockDeviceFile(info, run ? &run->manager : nullptr);
}

// Unlike getDevices, this list includes the devices that are expected back in a moment.
void WrappedDeviceManager::EmitDeviceList(Napi::Env env) {
  std::shared_ptr<Run> run = run_;
  const DeviceObjects::Devices listed = run->Synchronize(env);
  const std::vector<Napi::Object> objects = run->objects.Select([&listed](const Device& device) {
    return device.IsConnected() ||
           std::ranges::any_of(listed, [&device](const auto& other) { return IsSameDevice(device, *other); });
  });
  run.reset();  // A listener's `cleanUp` must take effect at once.
  Emit("device-list-change", MakeArray(env, objects));
}

}  // namespace zelmar::addon
