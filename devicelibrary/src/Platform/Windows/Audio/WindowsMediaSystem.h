#pragma once

#include "Platform/Audio/MediaSystem.h"

namespace zelmar::platform {

// Core Audio for the endpoints; SetupAPI and the configuration manager for the devnodes.
class WindowsMediaSystem final : public MediaSystem {
 public:
  Result<std::vector<AudioEndpoint>> ListEndpoints(AudioFlow flow) override;
  std::vector<MediaDevnodeInfo> ListDevnodes() override;
  Result<std::unique_ptr<MediaDevnodeSet>> CreateDevnodeSet() override;
  void Rescan() override;
};

}  // namespace zelmar::platform
