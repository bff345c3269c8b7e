#pragma once

#include <optional>
#include <string>

#include "Utilities/Bytes.h"

namespace zelmar::device::firmware {

struct CameraPackage {
  utilities::SharedBytes image;
  std::string imageName{};           // Empty for a plain image; never longer than a camera takes.
  utilities::Bytes configArchive{};  // Empty when there is none.
};

// Takes a compressed tar archive apart; any other payload is a plain image. Nothing when the archive is damaged or
// has no image.
std::optional<CameraPackage> UnpackCameraPackage(const utilities::SharedBytes& payload);

}  // namespace zelmar::device::firmware
