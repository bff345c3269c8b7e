#pragma once

#include <cerrno>

#include "Platform/Audio/MediaSystem.h"

namespace zelmar::platform {

// Only Windows keeps these records, and only a USB device has any.
class PosixMediaSystem final : public MediaSystem {
 public:
  Result<std::vector<AudioEndpoint>> ListEndpoints(AudioFlow) override { return {}; }
  std::vector<MediaDevnodeInfo> ListDevnodes() override { return {}; }
  Result<std::unique_ptr<MediaDevnodeSet>> CreateDevnodeSet() override { return Failure{"CreateDevnodeSet", ENOSYS}; }
  void Rescan() override {}
};

}  // namespace zelmar::platform
