#include "support/addon/UsbControls.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "Platform/Immortal.h"
#include "Utilities/Guid.h"
#include "Utilities/Text.h"
#include "support/Peers/FakeAudioBar.h"
#include "support/Peers/FakeCamera.h"
#include "support/Usb/FakeUsbTree.h"
#include "support/addon/Control.h"
#include "support/addon/ControlValues.h"

namespace zelmar::test {
namespace {

FakeUsbTree& Tree() {
  static platform::Immortal<FakeUsbTree> tree;
  return *tree;
}

// plugCamera({vid, pid, serial, [version]}), the version as [major, minor, build].
Napi::Value PlugCamera(const Napi::CallbackInfo& info) {
  const auto given = info[0].As<Napi::Object>();
  const FakeCameraOptions options{.vendorId = ReadUsbId(given.Get("vid")),
                                  .productId = ReadUsbId(given.Get("pid")),
                                  .serial = given.Get("serial").ToString()};
  const auto camera = std::make_shared<FakeCamera>(options);
  if (given.Has("version")) {
    const auto version = given.Get("version").As<Napi::Array>();
    camera->SetVersion(ReadByte(version[0u]), ReadByte(version[1u]), ReadByte(version[2u]));
  }
  return PlugUsbDevice(info.Env(), camera->UsbDevice());
}

// What was plugged in, by the text that PlugUsbDevice returned, so that it can be plugged in again from any thread.
struct PluggedDevices {
  std::mutex mutex;  // Guards devices.
  std::map<std::string, FakeUsbDevice> devices;
};

PluggedDevices& Plugged() {
  static platform::Immortal<PluggedDevices> plugged;
  return *plugged;
}

platform::Guid ContainerId(const Napi::Value& text) {
  return utilities::StringToGuid(text.ToString().Utf8Value()).value();
}

void Unplug(const Napi::CallbackInfo& info) { Tree().Unplug(ContainerId(info[0])); }

// By the text that `plugBar` returned. Only the main JavaScript thread uses it.
std::shared_ptr<FakeAudioBar>& Bar(const Napi::Value& id) {
  static platform::Immortal<std::map<std::string, std::shared_ptr<FakeAudioBar>>> bars;
  return (*bars)[id.ToString()];
}

// plugBar({pid, ucp, reportLength, keyboard, winUsb}): the length of every HID report, report id included, is 64
// unless given. With `keyboard` the bar also has a keyboard collection, before its own, that the system keeps for
// itself; with `winUsb` a WinUSB interface, whose transfers all fail.
Napi::Value PlugBar(const Napi::CallbackInfo& info) {
  const auto given = info[0].As<Napi::Object>();
  const auto bar = std::make_shared<FakeAudioBar>(
      AudioBarModel{.productId = ReadUsbId(given.Get("pid")), .ucp = given.Get("ucp").ToBoolean()});
  FakeUsbDevice device = bar->UsbDevice();
  if (given.Get("keyboard").ToBoolean()) {
    device.hid.insert(device.hid.begin(), FakeHid{.usagePage = 0x01, .exclusive = true});
  }
  if (given.Get("winUsb").ToBoolean()) {
    device.winUsb = FakeWinUsb{};
  }
  if (given.Has("reportLength")) {
    for (FakeHid& collection : device.hid) {
      collection.reportLength = static_cast<std::uint16_t>(addon::ReadInt32(given.Get("reportLength")));
    }
  }
  const Napi::Value id = PlugUsbDevice(info.Env(), std::move(device));
  Bar(id) = bar;
  return id;
}

// barReports(id): a Buffer for every report that the bar has been sent.
Napi::Value BarReports(const Napi::CallbackInfo& info) {
  return addon::MakeArray(info.Env(), Bar(info[0])->Reports(),
                          [&info](const utilities::Bytes& report) { return MakeBuffer(info.Env(), report); });
}

// silenceBar(id, silent)
void SilenceBar(const Napi::CallbackInfo& info) { Bar(info[0])->SetSilent(info[1].ToBoolean()); }

// unplugBarOnRequest(id, category, function): the bar is gone before it has answered.
void UnplugBarOnRequest(const Napi::CallbackInfo& info) {
  Bar(info[0])->OnRequest(ReadByte(info[1]), ReadByte(info[2]), [container = ContainerId(info[0])](const WireRequest&) {
    Tree().Unplug(container);
    return std::nullopt;
  });
}

std::wstring Where(const Napi::Value& text) { return utilities::Utf8ToWide(text.ToString().Utf8Value()); }

// replugUsbDeviceAt(id, operation, where): the device is unplugged and plugged in again at the next call of `operation`
// on a path that holds `where`, before that call is carried out.
void ReplugUsbDeviceAt(const Napi::CallbackInfo& info) {
  const std::string id = info[0].ToString().Utf8Value();
  const platform::Guid container = ContainerId(info[0]);
  Tree().At({.operation = info[1].ToString().Utf8Value(), .where = Where(info[2])}, [id, container] {
    Tree().Unplug(container);
    const std::lock_guard lock(Plugged().mutex);
    Tree().Plug(Plugged().devices.at(id));
  });
}

// holdUsbInterfaceElsewhere(where): another program opens the interfaces whose path holds `where` without sharing them.
// False when ours has one of them open.
Napi::Value HoldUsbInterfaceElsewhere(const Napi::CallbackInfo& info) {
  return Napi::Boolean::New(info.Env(), Tree().HoldElsewhere(Where(info[0])));
}

// letGoOfUsbInterface(where): the other program closes them again.
void LetGoOfUsbInterface(const Napi::CallbackInfo& info) { Tree().LetGo(Where(info[0])); }

// delayUsbInterface(where, how): "unlisted" or "not-ready" until readyUsbInterface(where).
void DelayUsbInterface(const Napi::CallbackInfo& info) {
  const bool unlisted = info[1].ToString().Utf8Value() == "unlisted";
  Tree().Delay(Where(info[0]), unlisted ? FakeUsbTree::Late::Unlisted : FakeUsbTree::Late::NotReady);
}

void ReadyUsbInterface(const Napi::CallbackInfo& info) { Tree().Ready(Where(info[0])); }

// unlistUsbInterface(where, count): the interfaces whose path holds `where` are left out of the `count`-th listing from
// now that would name them, and of that one alone, as a reading taken while a function's driver restarts. Nobody is
// told. usbInterfaceUnlisted() then says whether that listing has been made, and cancelUsbUnlisting() drops it if not.
void UnlistUsbInterface(const Napi::CallbackInfo& info) {
  Tree().Unlist(static_cast<std::size_t>(addon::ReadInt32(info[1])), Where(info[0]));
}

Napi::Value UsbInterfaceUnlisted(const Napi::CallbackInfo& info) {
  return Napi::Boolean::New(info.Env(), Tree().Unlisted());
}

void CancelUsbUnlisting(const Napi::CallbackInfo&) { Tree().CancelUnlist(); }

// usbCalls(operation, [where]): how often the USB service was asked for it, for a path that holds `where` if given.
Napi::Value UsbCalls(const Napi::CallbackInfo& info) {
  const std::wstring where = info.Length() > 1 ? Where(info[1]) : std::wstring();
  return Napi::Value::From(info.Env(), Tree().Calls(info[0].ToString().Utf8Value(), where));
}

// openUsbHandles([where]): how many handles of ours are open, on a path that holds `where` if given.
Napi::Value OpenUsbHandles(const Napi::CallbackInfo& info) {
  const std::size_t open = info.Length() > 0 ? Tree().OpenHandles(Where(info[0])) : Tree().OpenHandles();
  return Napi::Value::From(info.Env(), open);
}

const Control PlugCameraControl{"plugCamera", PlugCamera};
const Control UnplugControl{"unplug", Unplug};
const Control PlugBarControl{"plugBar", PlugBar};
const Control BarReportsControl{"barReports", BarReports};
const Control SilenceBarControl{"silenceBar", SilenceBar};
const Control UnplugBarOnRequestControl{"unplugBarOnRequest", UnplugBarOnRequest};
const Control OpenUsbHandlesControl{"openUsbHandles", OpenUsbHandles};
const Control HoldUsbInterfaceElsewhereControl{"holdUsbInterfaceElsewhere", HoldUsbInterfaceElsewhere};
const Control LetGoOfUsbInterfaceControl{"letGoOfUsbInterface", LetGoOfUsbInterface};
const Control DelayUsbInterfaceControl{"delayUsbInterface", DelayUsbInterface};
const Control ReadyUsbInterfaceControl{"readyUsbInterface", ReadyUsbInterface};
const Control UnlistUsbInterfaceControl{"unlistUsbInterface", UnlistUsbInterface};
const Control UsbInterfaceUnlistedControl{"usbInterfaceUnlisted", UsbInterfaceUnlisted};
const Control CancelUsbUnlistingControl{"cancelUsbUnlisting", CancelUsbUnlisting};
const Control UsbCallsControl{"usbCalls", UsbCalls};
const Control ReplugUsbDeviceAtControl{"replugUsbDeviceAt", ReplugUsbDeviceAt};

}  // namespace

Napi::Value PlugUsbDevice(Napi::Env env, FakeUsbDevice device) {
  const std::lock_guard lock(Plugged().mutex);
  const std::string id = utilities::GuidToString(Tree().Plug(device));
  Plugged().devices.insert_or_assign(id, std::move(device));
  return Napi::String::New(env, id);
}

}  // namespace zelmar::test
