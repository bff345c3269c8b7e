#include "addon/WrappedDevice.h"

#include "addon/Emitters/WrappedConnectionEmitter.h"
#include "addon/Emitters/WrappedDeviceStatusEmitter.h"
#include "addon/Emitters/WrappedVamMicRMSEmitter.h"
#include "addon/Methods/AudioMethods.h"
#include "addon/Methods/DescriptionMethods.h"
#include "addon/Methods/FirmwareMethods.h"
#include "addon/Methods/MaintenanceMethods.h"
#include "addon/Methods/PropertyMethods.h"
#include "addon/Methods/RegistrationMethods.h"

namespace zelmar::addon {

Napi::Function WrappedDevice::Init(Napi::Env env) {
  using Self = WrappedDevice;
  using namespace methods;
  return DefineClass(
      env, ClassName,
      {
          InstanceMethod<&Self::WithDevice<GetFirmwareBuildType>>("getFirmwareBuildType"),
          InstanceMethod<&Self::WithDevice<Ask<&Device::IsUpdatingFirmware>>>("isUpdatingFirmware"),
          InstanceMethod<&Self::WithDevice<GetFirmwareVersion>>("getFirmwareVersion"),
          InstanceMethod<&Self::WithDevice<Ask<&Device::IsConnected>>>("isConnected"),
          InstanceMethod<&Self::Connection>("connection"),
          InstanceMethod<&Self::Status>("status"),
          InstanceMethod<&Self::WithDevice<GetDeviceId>>("getDeviceId"),
          InstanceMethod<&Self::WithDevice<GetDeviceType>>("getDeviceType"),
          InstanceMethod<&Self::WithDevice<GetHardware>>("getHardware"),
          InstanceMethod<&Self::WithDevice<GetGenericCameraInfo>>("getGenericCameraInfo"),
          InstanceMethod<&Self::WithDevice<GetCommands>>("getCommands"),
          InstanceMethod<&Self::WithDevice<HasCommand>>("hasCommand"),
          InstanceMethod<&Self::WithHandle<Get>>("get"),
          InstanceMethod<&Self::WithHandle<GetFirmwareVersionEmmc>>("getFirmwareVersionEmmc"),
          InstanceMethod<&Self::WithHandle<GetVoiceLiftBarPosition>>("getVoiceLiftBarPosition"),
          InstanceMethod<&Self::WithHandle<Set>>("set"),
          InstanceMethod<&Self::WithHandle<SetStr>>("setStr"),
          InstanceMethod<&Self::WithHandle<ReadIotRegistration>>("readIotRegistration"),
          InstanceMethod<&Self::WithHandle<WriteIotRegistration>>("writeIotRegistration"),
          InstanceMethod<&Self::WithHandle<LoadFirmware>>("loadFirmware"),
          InstanceMethod<&Self::WithHandle<PlayTestTone>>("playTestTone"),
          InstanceMethod<&Self::WithHandle<FastCalibrate>>("fastCalibrate"),
          InstanceMethod<&Self::WithHandle<FastCalibrateWithStatus>>("fastCalibrateWithStatus"),
          InstanceMethod<&Self::WithDevice<Ask<&Device::IsDefaultAudioDevice>>>("isDefaultAudioDevice"),
          InstanceMethod<&Self::WithDevice<PowerCycle>>("powerCycle"),
          InstanceMethod<&Self::WithDevice<GetSystemUsbSpeed>>("getSystemUsbSpeed"),
          InstanceMethod<&Self::WithHandle<SetSystemUsbSpeed>>("setSystemUsbSpeed"),
          InstanceMethod<&Self::WithHandle<ResetAudioSettings>>("resetAudioSettings"),
          InstanceMethod<&Self::WithHandle<PostConfigResetSettingsCleanUp>>("postConfigResetSettingsCleanUp"),
          InstanceMethod<&Self::VoiceAmpMicRmsMonitor>("voiceAmpMicRmsMonitor"),
          InstanceMethod<&Self::WithDevice<Ask<&Device::IsUsbConnected>>>("isUsbConnected"),
          InstanceMethod<&Self::WithDevice<Ask<&Device::IsSubwooferConnected>>>("isSubwooferConnected"),
      });
}

WrappedDevice::WrappedDevice(const Napi::CallbackInfo& info)
    : ObjectWrap(info),
      handle_(DeviceHandle::Receive(info, "Objects of type zelmar::Device can only be constructed by native code.")),
      connection_(handle_->NewInstance<WrappedConnectionEmitter>(info.Env())),
      status_(handle_->NewInstance<WrappedDeviceStatusEmitter>(info.Env())),
      levelMonitor_(handle_->NewInstance<WrappedVamMicRMSEmitter>(info.Env())) {}

Napi::Value WrappedDevice::Connection(const Napi::CallbackInfo& /*info*/) {
  handle_->RequireOpen();
  return connection_.Value();
}

Napi::Value WrappedDevice::Status(const Napi::CallbackInfo& /*info*/) {
  handle_->RequireOpen();
  return status_.Value();
}

Napi::Value WrappedDevice::VoiceAmpMicRmsMonitor(const Napi::CallbackInfo& /*info*/) {
  handle_->RequireOpen();
  levelMonitor_.Start();
  return levelMonitor_.Value();
}

}  // namespace zelmar::addon
