#pragma once

#include <cstddef>

#include "Device/Firmware/BlockLoader.h"
#include "Device/Firmware/CameraPackage.h"

namespace zelmar::device::firmware {

// For the VISK8, which takes its image as one stream, flashes it unasked and then restarts. There is no way to call
// that off, so all of it is a critical section.
class CameraLoader final : public BlockLoader {
 public:
  explicit CameraLoader(Operation& operation) : BlockLoader(operation) {}

 private:
  std::optional<std::string> Prepare(const utilities::SharedBytes& payload) override;
  LoadResult LoadBlocks(bool fullErase) override;
  LoadResult CopyBlocksToPrimary() override;
  void FinishCommit(bool resetAfterCommit) override;
  void WriteReset() override;

  LoadResult SendImage();
  protocol::ReplyResult ReadFlashStatus(unsigned attempt);

  CameraPackage package_;
};

}  // namespace zelmar::device::firmware
