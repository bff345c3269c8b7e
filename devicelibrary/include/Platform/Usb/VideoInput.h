#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Platform/Guid.h"
#include "Platform/Result.h"

namespace zelmar::platform {

struct VideoControlRange {
  std::int32_t minimum = 0;
  std::int32_t maximum = 0;
  std::int32_t step = 0;
  std::int32_t defaultValue = 0;
  std::int32_t capabilityFlags = 0;
};

struct VideoControlValue {
  std::int32_t value = 0;
  std::int32_t flags = 0;  // 1 automatic, 2 manual.
};

// One of a camera's two sets of standard controls. A failure's code is the HRESULT, read as unsigned.
class VideoControls {
 public:
  // The code for a property that the camera does not have.
  static constexpr std::int64_t PropertyNotFound = 0x80070490;

  virtual ~VideoControls() = default;

  virtual Result<VideoControlRange> GetRange(std::uint32_t property) = 0;
  virtual Result<VideoControlValue> Get(std::uint32_t property) = 0;
  virtual Result<> Set(std::uint32_t property, VideoControlValue value) = 0;
};

// A vendor-specific node of a camera's topology, which is how an extension unit shows itself.
class ExtensionNode {
 public:
  virtual ~ExtensionNode() = default;

  virtual bool Supports(const Guid& propertySet) = 0;

  // The size of a control's data; 0 when the camera reports none.
  virtual std::uint32_t Length(const Guid& propertySet, std::uint8_t selector) = 0;

  virtual Result<> Get(const Guid& propertySet, std::uint8_t selector, std::span<std::uint8_t> data) = 0;
  virtual Result<> Set(const Guid& propertySet, std::uint8_t selector, std::span<const std::uint8_t> data) = 0;
};

// What an open camera offers. A set of controls that it lacks is null.
struct VideoDevice {
  std::wstring friendlyName;
  std::shared_ptr<VideoControls> cameraControl;
  std::shared_ptr<VideoControls> videoProcAmp;
  std::vector<std::shared_ptr<ExtensionNode>> nodes;
};

// A video capture device that has not been opened.
class VideoInput {
 public:
  virtual ~VideoInput() = default;

  // Empty for a device that has none, such as a software camera.
  virtual std::wstring DevicePath() const = 0;
  virtual Result<VideoDevice> Open() = 0;
};

}  // namespace zelmar::platform
