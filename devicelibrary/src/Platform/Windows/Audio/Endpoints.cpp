#include <windows.h>

#include <mmdeviceapi.h>
#include <wrl/client.h>

#include <bit>
#include <cstdint>

#include "Platform/Windows/Audio/WindowsMediaSystem.h"
#include "Platform/Windows/SystemCalls.h"

namespace zelmar::platform {
namespace {

using Microsoft::WRL::ComPtr;

constexpr PROPERTYKEY ContainerIdKey{{0x8C7ED206, 0x3F8A, 0x4827, {0xB3, 0xAB, 0xAE, 0x9E, 0x1F, 0xAE, 0xFC, 0x6C}}, 2};

Result<std::wstring> ReadId(IMMDevice& device) {
  LPWSTR id = nullptr;
  if (const HRESULT status = device.GetId(&id); FAILED(status)) {
    return ComFailure("GetId", status);
  }
  const Owned<LPWSTR, CoTaskMemFree> owner(id);
  return std::wstring(id);
}

Result<Guid> ReadContainerId(IMMDevice& device) {
  ComPtr<IPropertyStore> properties;
  if (const HRESULT status = device.OpenPropertyStore(STGM_READ, properties.GetAddressOf()); FAILED(status)) {
    return ComFailure("OpenPropertyStore", status);
  }
  PROPVARIANT value{};
  const Owned<PROPVARIANT*, PropVariantClear> owner(&value);
  if (const HRESULT status = properties->GetValue(ContainerIdKey, &value); FAILED(status)) {
    return ComFailure("GetValue", status);
  }
  if (value.vt != VT_CLSID || value.puuid == nullptr) {
    return ComFailure("GetValue", TYPE_E_TYPEMISMATCH);
  }
  return std::bit_cast<Guid>(*value.puuid);
}

AudioEndpoint ReadEndpoint(IMMDeviceCollection& collection, UINT index) {
  ComPtr<IMMDevice> device;
  if (const HRESULT status = collection.Item(index, device.GetAddressOf()); FAILED(status)) {
    return {ComFailure("Item", status), ComFailure("Item", status)};
  }
  return {ReadId(*device.Get()), ReadContainerId(*device.Get())};
}

}  // namespace

Result<std::vector<AudioEndpoint>> WindowsMediaSystem::ListEndpoints(AudioFlow flow) {
  ComPtr<IMMDeviceEnumerator> enumerator;
  HRESULT status =
      CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, IID_PPV_ARGS(enumerator.GetAddressOf()));
  if (FAILED(status)) {
    return ComFailure("CoCreateInstance", status);
  }
  ComPtr<IMMDeviceCollection> collection;
  status = enumerator->EnumAudioEndpoints(flow == AudioFlow::Render ? eRender : eCapture, DEVICE_STATE_ACTIVE,
                                          collection.GetAddressOf());
  if (FAILED(status)) {
    return ComFailure("EnumAudioEndpoints", status);
  }
  UINT count = 0;
  status = collection->GetCount(&count);
  if (FAILED(status)) {
    return ComFailure("GetCount", status);
  }

  std::vector<AudioEndpoint> endpoints;
  for (UINT index = 0; index < count; ++index) {
    endpoints.push_back(ReadEndpoint(*collection.Get(), index));
  }
  return endpoints;
}

}  // namespace zelmar::platform
