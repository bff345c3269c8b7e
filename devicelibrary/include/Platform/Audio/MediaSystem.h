#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/Guid.h"
#include "Platform/Result.h"

namespace zelmar::platform {

enum class AudioFlow { Render, Capture };

struct AudioEndpoint {
  Result<std::wstring> id;
  Result<Guid> containerId;  // Of the physical device that it belongs to.
};

// What the system remembers of a device of the media class. A text that cannot be read is empty.
struct MediaDevnodeInfo {
  std::string instanceId{};
  std::string friendlyName{};
  std::string description{};
};

// One such entry, opened for removal. It must not outlive its set.
class MediaDevnode {
 public:
  virtual ~MediaDevnode() = default;

  // Checks that the system can still tell which device this is.
  virtual Result<> Identify() = 0;

  // Uninstalls the device, for good.
  virtual Result<> Remove() = 0;

  // Whether the removal takes effect only when the machine restarts.
  virtual bool NeedsReboot() = 0;
};

class MediaDevnodeSet {
 public:
  virtual ~MediaDevnodeSet() = default;

  virtual Result<std::unique_ptr<MediaDevnode>> Open(const std::string& instanceId) = 0;
};

// The operating system's own records of sound hardware. Any thread may use it.
class MediaSystem {
 public:
  static constexpr std::int64_t AccessDenied = 5;  // The code of a removal that needs an administrator.

  virtual ~MediaSystem() = default;

  // The active endpoints. The calling thread needs COM.
  virtual Result<std::vector<AudioEndpoint>> ListEndpoints(AudioFlow flow) = 0;

  // Whether their devices are present or not.
  virtual std::vector<MediaDevnodeInfo> ListDevnodes() = 0;

  virtual Result<std::unique_ptr<MediaDevnodeSet>> CreateDevnodeSet() = 0;

  // Has the system look for hardware anew.
  virtual void Rescan() = 0;
};

}  // namespace zelmar::platform
