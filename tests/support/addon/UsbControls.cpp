#include "support/addon/UsbControls.h"

#include <string>
#include <utility>

#include "Platform/Immortal.h"
#include "Utilities/Guid.h"
#include "support/Usb/FakeCamera.h"
#include "support/Usb/FakeUsbTree.h"
#include "support/addon/Control.h"

namespace zelmar::test {
namespace {

FakeUsbTree& Tree() {
  static platform::Immortal<FakeUsbTree> tree;
  return *tree;
}

// plugCamera({vid, pid, serial})
Napi::Value PlugCamera(const Napi::CallbackInfo& info) {
  const auto given = info[0].As<Napi::Object>();
  const auto id = [&](const char* key) { return static_cast<std::uint16_t>(given.Get(key).ToNumber().Uint32Value()); };
  const FakeCameraOptions options{
      .vendorId = id("vid"), .productId = id("pid"), .serial = given.Get("serial").ToString()};
  return PlugUsbDevice(info.Env(), std::make_shared<FakeCamera>(options)->UsbDevice());
}

void Unplug(const Napi::CallbackInfo& info) {
  Tree().Unplug(utilities::StringToGuid(info[0].ToString().Utf8Value()).value());
}

const Control PlugCameraControl{"plugCamera", PlugCamera};
const Control UnplugControl{"unplug", Unplug};

}  // namespace

Napi::Value PlugUsbDevice(Napi::Env env, FakeUsbDevice device) {
  return Napi::String::New(env, utilities::GuidToString(Tree().Plug(std::move(device))));
}

}  // namespace zelmar::test
