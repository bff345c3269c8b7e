#pragma once

#include <optional>
#include <string>

#include "Device/ProductType.h"
#include "Utilities/Bytes.h"

namespace zelmar::device::firmware {

inline constexpr char UnrecognizedPackageMessage[] = "The provided binary file was not recognized.";

// Whether the payload may be a package for this audio bar or hub.
bool IsPackageRecognized(ProductType product, utilities::ByteView payload);

// "major.minor.build" from the header of any product's image. Nothing when the image is too short to have one.
std::optional<std::string> GetPackageVersion(utilities::ByteView image);

}  // namespace zelmar::device::firmware
