/*
 * Fakes what a host gets when it opens a plugged device: HID collections, WinUSB interfaces and
 * video inputs. A transfer first asks its handle for a fault, so that hooks, injected failures and
 * unplugging take effect before the device's responder is called; the responder's answer then
 * becomes a byte count or a failure. Camera controls and nodes have no handle, and are wrapped so
 * that they fail once the device has gone. The objects share ownership of the device, so they stay
 * valid after it is unplugged.
 */
#include <algorithm>
#include <span>
#include <utility>

#include "Utilities/ByteWriter.h"
#include "support/Usb/FakeUsbBus.h"

namespace zelmar::test::bus {
namespace {

using platform::Duration;
using platform::Failure;
using platform::Guid;
using platform::Result;
using utilities::Bytes;
using utilities::ByteView;
using utilities::ByteWriter;

using Buffer = std::span<std::uint8_t>;

// What the system says to a buffer of another length than the report, and to a request that it has cancelled.
constexpr std::int64_t InvalidUserBuffer = 1784;
constexpr std::int64_t OperationAborted = 995;

Result<std::size_t> ToDevice(const Handle& handle, std::string_view operation, UsbResponder* responder, ByteView data) {
  if (const auto fault = handle.Fault(operation)) {
    return *fault;
  }
  // A null responder means that the description has none or that the request does not suit the
  // pipe or collection. It fails at once, like a refusal, and without an error code.
  if (responder == nullptr || !responder->Receive(utilities::ToBytes(data))) {
    return Failure{operation};
  }
  return data.size();
}

// A responder answers at once or never, so a time-out is as short as a pause. The host then cancels the request.
Result<std::size_t> FromDevice(const Handle& handle, std::string_view operation, UsbResponder* responder, Buffer buffer,
                               std::uint8_t reportId, Duration timeout) {
  if (const auto fault = handle.Fault(operation)) {
    return *fault;
  }
  // No responder is treated as no answer, so the caller waits out its time-out. A fault, checked
  // above, returns without that wait.
  const std::optional<Bytes> answer = responder != nullptr ? responder->Send(reportId) : std::nullopt;
  if (!answer) {
    platform::Sleep(timeout);
    return Failure{operation, OperationAborted};
  }
  // A long answer is cut and a short one leaves the rest of the buffer as it was: 8 bytes into a
  // buffer of 64 return 8 and leave 56 untouched.
  const std::size_t count = std::min(answer->size(), buffer.size());
  std::copy_n(answer->begin(), count, buffer.begin());
  return count;
}

// The collection has one kind of report. For the other kind the responder is null and the length
// keeps its default.
class FakeHidCollection final : public platform::HidCollection {
 public:
  // The description is referred to, not copied, and `at` throws for an index past the last
  // collection.
  FakeHidCollection(const std::wstring& path, const DevicePtr& device, std::size_t index)
      : handle_(path, device), device_(device->description), hid_(device_.hid.at(index)) {}

  std::int64_t HandleValue() const override { return handle_.Value(); }
  platform::HidIdentity Identity() const override { return {device_.vendorId, device_.productId, hid_.usagePage, 1}; }

  platform::HidReportLengths ReportLengths() const override {
    const std::uint16_t length = hid_.reportLength;
    return hid_.interruptReports ? platform::HidReportLengths{.input = length, .output = length}
                                 : platform::HidReportLengths{.feature = length};
  }

  Result<> GetFeature(Buffer report, Duration timeout) override {
    return Outcome("GetFeature", report.size(), ReportLengths().feature, [&] {
      // The first byte of the buffer names the wanted report. It is read when the transfer runs,
      // after the length check and before the answer overwrites it.
      return FromDevice(handle_, "GetFeature", FeatureResponder(), report, report.front(), timeout);
    });
  }
  Result<> SetFeature(ByteView report, Duration) override {
    return Outcome("SetFeature", report.size(), ReportLengths().feature,
                   [&] { return ToDevice(handle_, "SetFeature", FeatureResponder(), report); });
  }
  Result<> ReadInput(Buffer report, Duration timeout) override {
    return Outcome("ReadInput", report.size(), ReportLengths().input,
                   [&] { return FromDevice(handle_, "ReadInput", InterruptResponder(), report, 0, timeout); });
  }
  Result<> WriteOutput(ByteView report, Duration) override {
    return Outcome("WriteOutput", report.size(), ReportLengths().output,
                   [&] { return ToDevice(handle_, "WriteOutput", InterruptResponder(), report); });
  }

 private:
  // The system checks the length before the device hears of the request.
  static Result<> Outcome(std::string_view operation, std::size_t given, std::size_t declared, const auto& transfer) {
    // With reports of 64 bytes, a buffer of 63 fails with 1784. Hooks and injected faults do not
    // notice such a call, since they are consulted inside `transfer`.
    if (given != declared) {
      return Failure{operation, InvalidUserBuffer};
    }
    const Result<std::size_t> count = transfer();
    // The count is dropped, so an answer shorter than the report is still a success.
    return count.Ok() ? Result<>() : count.Error();
  }

  UsbResponder* FeatureResponder() const { return hid_.interruptReports ? nullptr : hid_.responder.get(); }
  UsbResponder* InterruptResponder() const { return hid_.interruptReports ? hid_.responder.get() : nullptr; }

  const Handle handle_;  // Keeps the description alive.
  const FakeUsbDevice& device_;
  const FakeHid& hid_;
};

// Position 0 is the interface that the path opens, and higher positions are its associated ones.
// All of them share the device and its responder, but each counts as a handle of its own.
class FakeWinUsbInterface final : public platform::WinUsbInterface {
 public:
  FakeWinUsbInterface(const std::wstring& path, const DevicePtr& device, std::size_t position)
      : handle_(path, device),
        path_(path),
        device_(device),
        winUsb_(*device->description.winUsb),
        settings_(winUsb_.interfaces.at(position)),
        first_(position == 0) {}

  // The further interfaces come from the handle of the first, which is the one that the device serves.
  ~FakeWinUsbInterface() override {
    // OpenWinUsb set this mark. If a further interface cleared it too, a second open would succeed
    // while the first was still in use.
    if (first_) {
      device_->winUsbOpen = false;
    }
  }

  FakeWinUsbInterface(const FakeWinUsbInterface&) = delete;
  FakeWinUsbInterface& operator=(const FakeWinUsbInterface&) = delete;

  std::uint64_t HandleValue() const override { return handle_.Value(); }

  Result<Bytes> ReadDescriptor(const platform::UsbDescriptorRequest& request) override {
    if (const auto fault = handle_.Fault("ReadDescriptor")) {
      return *fault;
    }
    ByteWriter out;
    if (request.type == platform::UsbDescriptorType::Device) {
      // One length byte, one type byte and six zeros put the vendor id at bytes 8 and 9 and the
      // product id at 10 and 11, low byte first.
      out.U8(18).U8(1).Zeros(6).U16Le(device_->description.vendorId).U16Le(device_->description.productId).PadTo(18);
    } else {
      // Every other type gets the nine-byte head of a configuration descriptor, with its own
      // length as the total and the number of interfaces at byte 4.
      out.U8(9).U8(2).U16Le(9).U8(static_cast<std::uint8_t>(winUsb_.interfaces.size())).PadTo(9);
    }
    // A request for fewer bytes gets the beginning: a length of 4 returns the first four. A longer
    // one gets no more than there is.
    return utilities::ToBytes(out.View().first(std::min<std::size_t>(out.Size(), request.length)));
  }

  Result<std::unique_ptr<WinUsbInterface>> OpenAssociated(std::uint8_t index) override {
    if (const auto fault = handle_.Fault("OpenAssociated")) {
      return *fault;
    }
    // Index 0 means position 1, whichever interface is asked. The index must lead to an existing
    // interface, since `at` throws: with two interfaces only 0 will do.
    return {std::make_unique<FakeWinUsbInterface>(path_, device_, index + 1)};
  }

  Result<std::optional<platform::UsbInterfaceSetting>> QuerySetting(std::uint8_t setting) override {
    if (const auto fault = handle_.Fault("QuerySetting")) {
      return *fault;
    }
    if (setting >= settings_.size()) {
      // Being past the last setting is an answer and not a failure, so a caller can count upwards
      // until it gets nothing.
      return {std::nullopt};
    }
    return {platform::UsbInterfaceSetting{static_cast<std::uint8_t>(settings_[setting].size())}};
  }

  Result<platform::UsbPipe> QueryPipe(std::uint8_t setting, std::uint8_t endpoint) override {
    if (const auto fault = handle_.Fault("QueryPipe")) {
      return *fault;
    }
    // Both numbers must be in range, as QuerySetting reports it, because `at` throws.
    return settings_.at(setting).at(endpoint);
  }

  Result<std::size_t> ReadPipe(std::uint8_t pipeId, Buffer data, Duration timeout) override {
    // The top bit of a pipe id marks the direction towards the host. Reading 0x81 reaches the
    // responder; reading 0x01 gets null, waits for the time-out and ends as cancelled.
    return FromDevice(handle_, "ReadPipe", pipeId >= 0x80 ? ResponderOf(pipeId) : nullptr, data, 0, timeout);
  }

  Result<std::size_t> WritePipe(std::uint8_t pipeId, ByteView data, Duration) override {
    // Here the direction is reversed: 0x01 can be written, while 0x81 gets null and fails at once.
    return ToDevice(handle_, "WritePipe", pipeId < 0x80 ? ResponderOf(pipeId) : nullptr, data);
  }

 private:
  // Null unless this interface has such a bulk pipe.
  UsbResponder* ResponderOf(std::uint8_t pipeId) const {
    // No setting is ever selected here, so a pipe of any alternate setting is accepted.
    for (const FakeWinUsb::Setting& setting : settings_) {
      for (const platform::UsbPipe& pipe : setting) {
        if (pipe.id == pipeId && pipe.type == platform::UsbPipeType::Bulk) {
          return winUsb_.responder.get();
        }
      }
    }
    return nullptr;
  }

  const Handle handle_;
  const std::wstring path_;
  const DevicePtr device_;
  // Declared before `settings_`, which is initialized from it. Both refer into the description
  // that `device_` keeps alive.
  const FakeWinUsb& winUsb_;
  const FakeWinUsb::Interface& settings_;
  const bool first_;
};

// The low 16 bits, 0x48F, are 1167, the error that an unplugged device gives by default. This one
// is fixed: FailUnpluggedWith does not change it.
constexpr Failure CameraGone{"DirectShow", 0x8007048F};

class PluggedControls final : public platform::VideoControls {
 public:
  PluggedControls(DevicePtr device, VideoControls& controls) : device_(std::move(device)), controls_(controls) {}

  Result<platform::VideoControlRange> GetRange(std::uint32_t property) override {
    // Presence is checked on each call, so controls obtained before the device was unplugged fail
    // afterwards. Hooks and injected faults do not apply to them.
    return device_->present ? controls_.GetRange(property) : CameraGone;
  }
  Result<platform::VideoControlValue> Get(std::uint32_t property) override {
    return device_->present ? controls_.Get(property) : CameraGone;
  }
  Result<> Set(std::uint32_t property, platform::VideoControlValue value) override {
    return device_->present ? controls_.Set(property, value) : CameraGone;
  }

 private:
  const DevicePtr device_;
  // Owned by the device's description, and therefore valid for as long as `device_` is held.
  VideoControls& controls_;
};

class PluggedNode final : public platform::ExtensionNode {
 public:
  PluggedNode(DevicePtr device, ExtensionNode& node) : device_(std::move(device)), node_(node) {}

  bool Supports(const Guid& propertySet) override { return device_->present && node_.Supports(propertySet); }
  std::uint32_t Length(const Guid& propertySet, std::uint8_t selector) override {
    // There is no failure to return from here, so a device that has gone reports a length of 0.
    return device_->present ? node_.Length(propertySet, selector) : 0;
  }
  Result<> Get(const Guid& propertySet, std::uint8_t selector, Buffer data) override {
    return device_->present ? node_.Get(propertySet, selector, data) : CameraGone;
  }
  Result<> Set(const Guid& propertySet, std::uint8_t selector, ByteView data) override {
    return device_->present ? node_.Set(propertySet, selector, data) : CameraGone;
  }

 private:
  const DevicePtr device_;
  ExtensionNode& node_;
};

class FakeVideoInput final : public platform::VideoInput {
 public:
  FakeVideoInput(std::wstring path, DevicePtr device) : path_(std::move(path)), device_(std::move(device)) {}

  std::wstring DevicePath() const override { return path_; }

  Result<platform::VideoDevice> Open() override {
    // With no Handle to do it, the hook and the fault are asked for directly, in the same order as
    // Handle::Fault. A video input does not count as an open handle.
    Reach("OpenVideoInput", path_);
    if (const auto fault = FaultOf("OpenVideoInput", path_, device_)) {
      return *fault;
    }
    // The wrappers go into a copy. The description keeps the bare controls, so a second Open does
    // not wrap the wrappers of the first.
    platform::VideoDevice camera = device_->description.video->device;
    for (auto* controls : {&camera.cameraControl, &camera.videoProcAmp}) {
      // A camera may lack either set of controls, and null stays null. The nodes below must not be
      // null.
      if (*controls) {
        *controls = std::make_shared<PluggedControls>(device_, **controls);
      }
    }
    for (auto& node : camera.nodes) {
      node = std::make_shared<PluggedNode>(device_, *node);
    }
    return camera;
  }

 private:
  const std::wstring path_;
  const DevicePtr device_;
};

}  // namespace

std::unique_ptr<platform::HidCollection> OpenHid(const std::wstring& path, const DevicePtr& device, std::size_t index) {
  return std::make_unique<FakeHidCollection>(path, device, index);
}

Result<std::unique_ptr<platform::WinUsbInterface>> OpenWinUsb(const std::wstring& path, const DevicePtr& device) {
  // Testing and setting in one step lets only one of two simultaneous opens through. The refused
  // one leaves the mark set, as it belongs to the handle that is open.
  if (device->winUsbOpen.exchange(true)) {
    CountRefusalWhileOpen();
    return AccessDenied;
  }
  return {std::make_unique<FakeWinUsbInterface>(path, device, 0)};
}

std::unique_ptr<platform::VideoInput> MakeVideoInput(const std::wstring& path, const DevicePtr& device) {
  return std::make_unique<FakeVideoInput>(path, device);
}

}  // namespace zelmar::test::bus
