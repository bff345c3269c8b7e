/*
 * Matches the audio library's devices to a USB device through the endpoints that the system lists,
 * comparing first the endpoint id and then the container id. Each lookup holds the mutex, opens a
 * context of its own and refreshes the list before it searches. A failed refresh yields an empty
 * list, so it looks to callers like a missing device, whereas a context that cannot be opened
 * throws an integer.
 */
#include "Device/Audio/AudioDeviceList.h"

#include <algorithm>
#include <utility>

#include "Device/Command/Refusal.h"
#include "Platform/Audio/MediaSystem.h"
#include "Platform/Immortal.h"
#include "Platform/Service.h"
#include "Utilities/Console.h"

namespace zelmar::device::audio {
namespace {

using platform::AudioDeviceInfo;
using platform::AudioFlow;
using platform::Result;
using platform::Service;
using utilities::PrintLine;

constexpr int RefreshAttempts = 6;
constexpr std::int64_t GenericLibraryError = -1;

// An error is kept apart from "not found". An unreadable id ends the search at once, even if a
// later endpoint would have matched; an unreadable container id matters only on the endpoint whose
// id fits.
Result<bool> HasEndpoint(AudioFlow flow, const EndpointKey& key, const std::wstring& endpointId) {
  const auto endpoints = Service<platform::MediaSystem>::Get().ListEndpoints(flow);
  if (!endpoints.Ok()) {
    return endpoints.Error();
  }
  if (endpoints->empty()) {
    PrintLine("No endpoints found.");
  }
  for (const platform::AudioEndpoint& endpoint : *endpoints) {
    if (!endpoint.id.Ok()) {
      return endpoint.id.Error();
    }
    if (*endpoint.id != endpointId) {
      continue;
    }
    if (!endpoint.containerId.Ok()) {
      return endpoint.containerId.Error();
    }
    if (*endpoint.containerId == key.containerId) {
      return true;
    }
  }
  return false;
}

std::unique_ptr<platform::AudioContext> OpenContext() {
  auto context = Service<platform::AudioLibrary>::Get().OpenContext();
  if (!context.Ok()) {
    // A plain int, so handlers for standard exceptions do not catch it; callers need a separate
    // `catch (int)`.
    throw int{NoAudioContext};
  }
  return std::move(*context);
}

// Empty when every attempt fails.
platform::AudioDevices Refresh(platform::AudioContext& context) {
  std::int64_t status = 0;
  // The attempts follow each other without a pause, and the first success returns. After six
  // failures only the last status is reported, and nothing is printed if it is -1.
  for (int attempt = 0; attempt < RefreshAttempts; ++attempt) {
    auto devices = context.GetDevices();
    if (devices.Ok()) {
      return std::move(*devices);
    }
    status = devices.Error().code;
  }
  if (status != GenericLibraryError) {
    PrintLine("no success refreshing miniaudio devices. status: " + std::to_string(status));
  }
  return {};
}

}  // namespace

bool IsEndpointOfDevice(const EndpointKey& key, const std::wstring& endpointId) {
  // Covers both directions, so playback and capture lookups can share it. An error while listing
  // render endpoints gives false without trying capture.
  for (const AudioFlow flow : {AudioFlow::Render, AudioFlow::Capture}) {
    const Result<bool> found = HasEndpoint(flow, key, endpointId);
    if (!found.Ok()) {
      PrintLine("Error!");
      return false;
    }
    if (*found) {
      return true;
    }
  }
  return false;
}

AudioDeviceList& AudioDeviceList::Instance() {
  static const platform::Immortal<AudioDeviceList> instance;
  return *instance;
}

platform::AudioDeviceId AudioDeviceList::FindDeviceEndpoint(const EndpointKey& key) {
  const std::lock_guard lock(mutex_);
  const auto context = OpenContext();
  const platform::AudioDevices devices = Refresh(*context);
  for (const AudioDeviceInfo& device : devices.playback) {
    if (IsEndpointOfDevice(key, device.endpointId)) {
      return device.id;
    }
  }
  throw command::UnsupportedCommandException(MediaDeviceNotFound);
}

bool AudioDeviceList::IsDefaultDevice(const EndpointKey& key) {
  const std::lock_guard lock(mutex_);
  const auto context = OpenContext();
  const platform::AudioDevices devices = Refresh(*context);
  const auto isOurDefault = [&key](const AudioDeviceInfo& device) {
    // The default flag is tested first, which spares the system query for other devices.
    return device.isDefault && IsEndpointOfDevice(key, device.endpointId);
  };
  return std::ranges::any_of(devices.playback, isOurDefault) && std::ranges::any_of(devices.capture, isOurDefault);
}

}  // namespace zelmar::device::audio
