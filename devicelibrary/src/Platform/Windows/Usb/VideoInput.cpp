#include <windows.h>

#define NO_DSHOW_STRSAFE
#include <dshow.h>

#include <ks.h>
#include <ksproxy.h>
#include <wrl/client.h>

#include <bit>
#include <utility>

#include "Platform/Windows/SystemCalls.h"
#include "Platform/Windows/Usb/WindowsUsb.h"

namespace zelmar::platform {

// MinGW's headers lack this interface. The order of the members is its binary layout. It stays out of the unnamed
// namespace, where the compiler would conclude that nothing implements it.
struct IKsTopologyInfo : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_NumCategories(DWORD* count) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Category(DWORD index, GUID* category) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_NumConnections(DWORD* count) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ConnectionInfo(DWORD index, KSTOPOLOGY_CONNECTION* connection) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_NodeName(DWORD node, WCHAR* name, DWORD size, DWORD* length) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_NumNodes(DWORD* count) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_NodeType(DWORD node, GUID* type) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateNodeInstance(DWORD node, REFIID interfaceId, void** object) = 0;
};

namespace {

using Microsoft::WRL::ComPtr;

constexpr GUID KsTopologyInfoId{0x720D4AC0, 0x7533, 0x11D0, {0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00}};
constexpr GUID KsControlId{0x28F54685, 0x06FD, 0x11D2, {0xB2, 0x7A, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};
constexpr GUID DeviceSpecificNode{0x941C7AC0, 0xC559, 0x11D0, {0x8A, 0x2B, 0x00, 0xA0, 0xC9, 0x25, 0x5A, 0xC1}};

static_assert(sizeof(KSP_NODE) == 32);

template <typename Interface>
void** Receive(ComPtr<Interface>& pointer) {
  return reinterpret_cast<void**>(pointer.ReleaseAndGetAddressOf());
}

// `value` if the call gave S_OK.
template <typename T = std::monostate>
Result<T> Checked(HRESULT status, std::string_view call, T value = {}) {
  return status == S_OK ? Result<T>(value) : ComFailure(call, status);
}

// IAMCameraControl and IAMVideoProcAmp have the same members.
template <typename Interface>
class WindowsVideoControls final : public VideoControls {
 public:
  explicit WindowsVideoControls(ComPtr<Interface> controls) : controls_(std::move(controls)) {}

  Result<VideoControlRange> GetRange(std::uint32_t property) override {
    LONG minimum = 0;
    LONG maximum = 0;
    LONG step = 0;
    LONG defaultValue = 0;
    LONG flags = 0;
    const HRESULT status =
        controls_->GetRange(static_cast<LONG>(property), &minimum, &maximum, &step, &defaultValue, &flags);
    return Checked(status, "GetRange", VideoControlRange{minimum, maximum, step, defaultValue, flags});
  }

  Result<VideoControlValue> Get(std::uint32_t property) override {
    LONG value = 0;
    LONG flags = 0;
    const HRESULT status = controls_->Get(static_cast<LONG>(property), &value, &flags);
    return Checked(status, "Get", VideoControlValue{value, flags});
  }

  Result<> Set(std::uint32_t property, VideoControlValue value) override {
    return Checked(controls_->Set(static_cast<LONG>(property), value.value, value.flags), "Set");
  }

 private:
  const ComPtr<Interface> controls_;
};

class WindowsExtensionNode final : public ExtensionNode {
 public:
  WindowsExtensionNode(ComPtr<IBaseFilter> filter, ComPtr<IKsControl> control, DWORD nodeId)
      : filter_(std::move(filter)), control_(std::move(control)), nodeId_(nodeId) {}

  bool Supports(const Guid& propertySet) override {
    return SUCCEEDED(Request(propertySet, 0, KSPROPERTY_TYPE_SETSUPPORT, {}).status);
  }

  // The request fails for want of a buffer, and reports the size that it needs.
  std::uint32_t Length(const Guid& propertySet, std::uint8_t selector) override {
    return Request(propertySet, selector, KSPROPERTY_TYPE_GET, {}).size;
  }

  Result<> Get(const Guid& propertySet, std::uint8_t selector, std::span<std::uint8_t> data) override {
    return Checked(Request(propertySet, selector, KSPROPERTY_TYPE_GET, data).status, "KsProperty");
  }

  Result<> Set(const Guid& propertySet, std::uint8_t selector, std::span<const std::uint8_t> data) override {
    std::vector<std::uint8_t> writable(data.begin(), data.end());
    return Checked(Request(propertySet, selector, KSPROPERTY_TYPE_SET, writable).status, "KsProperty");
  }

 private:
  struct Reply {
    HRESULT status = S_OK;
    ULONG size = 0;
  };

  Reply Request(const Guid& propertySet, ULONG id, ULONG type, std::span<std::uint8_t> data) {
    KSP_NODE node{};
    node.Property.Set = std::bit_cast<GUID>(propertySet);
    node.Property.Id = id;
    node.Property.Flags = type | KSPROPERTY_TYPE_TOPOLOGY;
    node.NodeId = nodeId_;
    Reply reply;
    reply.status =
        control_->KsProperty(&node.Property, sizeof node, data.data(), static_cast<ULONG>(data.size()), &reply.size);
    return reply;
  }

  const ComPtr<IBaseFilter> filter_;  // Owns the device handle through which the node works.
  const ComPtr<IKsControl> control_;
  const DWORD nodeId_;
};

template <typename Interface>
std::shared_ptr<VideoControls> OpenControls(IBaseFilter& filter, REFIID interfaceId) {
  ComPtr<Interface> controls;
  if (FAILED(filter.QueryInterface(interfaceId, Receive(controls)))) {
    return nullptr;
  }
  return std::make_shared<WindowsVideoControls<Interface>>(std::move(controls));
}

std::vector<std::shared_ptr<ExtensionNode>> OpenNodes(const ComPtr<IBaseFilter>& filter) {
  ComPtr<IKsTopologyInfo> topology;
  DWORD count = 0;
  if (FAILED(filter->QueryInterface(KsTopologyInfoId, Receive(topology))) || FAILED(topology->get_NumNodes(&count))) {
    return {};
  }
  std::vector<std::shared_ptr<ExtensionNode>> nodes;
  for (DWORD nodeId = 0; nodeId < count; ++nodeId) {
    GUID type{};
    ComPtr<IKsControl> control;
    if (topology->get_NodeType(nodeId, &type) == S_OK && type == DeviceSpecificNode &&
        topology->CreateNodeInstance(nodeId, KsControlId, Receive(control)) == S_OK) {
      nodes.push_back(std::make_shared<WindowsExtensionNode>(filter, std::move(control), nodeId));
    }
  }
  return nodes;
}

// Empty when the property is absent.
std::wstring ReadText(IMoniker& moniker, const wchar_t* name) {
  ComPtr<IPropertyBag> properties;
  if (FAILED(moniker.BindToStorage(nullptr, nullptr, IID_IPropertyBag, Receive(properties)))) {
    return {};
  }
  VARIANT value{};
  const Owned<VARIANT*, VariantClear> contents(&value);
  if (FAILED(properties->Read(name, &value, nullptr)) || value.vt != VT_BSTR || value.bstrVal == nullptr) {
    return {};
  }
  return value.bstrVal;
}

class WindowsVideoInput final : public VideoInput {
 public:
  explicit WindowsVideoInput(ComPtr<IMoniker> moniker) : moniker_(std::move(moniker)) {}

  std::wstring DevicePath() const override { return ReadText(*moniker_.Get(), L"DevicePath"); }

  Result<VideoDevice> Open() override {
    ComPtr<IBaseFilter> filter;
    const HRESULT status = moniker_->BindToObject(nullptr, nullptr, IID_IBaseFilter, Receive(filter));
    if (FAILED(status)) {
      return ComFailure("BindToObject", status);
    }
    return VideoDevice{.friendlyName = ReadText(*moniker_.Get(), L"FriendlyName"),
                       .cameraControl = OpenControls<IAMCameraControl>(*filter.Get(), IID_IAMCameraControl),
                       .videoProcAmp = OpenControls<IAMVideoProcAmp>(*filter.Get(), IID_IAMVideoProcAmp),
                       .nodes = OpenNodes(filter)};
  }

 private:
  const ComPtr<IMoniker> moniker_;
};

}  // namespace

std::vector<std::unique_ptr<VideoInput>> WindowsUsb::ListVideoInputs() {
  ComPtr<ICreateDevEnum> devices;
  ComPtr<IEnumMoniker> monikers;
  // An empty category gives S_FALSE and no enumerator.
  if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                              Receive(devices))) ||
      devices->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, monikers.GetAddressOf(), 0) != S_OK) {
    return {};
  }
  std::vector<std::unique_ptr<VideoInput>> inputs;
  ComPtr<IMoniker> moniker;
  while (monikers->Next(1, moniker.ReleaseAndGetAddressOf(), nullptr) == S_OK) {
    inputs.push_back(std::make_unique<WindowsVideoInput>(moniker));
  }
  return inputs;
}

}  // namespace zelmar::platform
