#pragma once

#include "Device/ProductType.h"

namespace zelmar::device::audio {

enum class CleanupResult { Removed, NotFound, RebootRequired, AccessDenied, Failed };

// A stale entry for a product can keep Windows from giving it a working sound endpoint. This uninstalls every media
// device that bears the product's name, present or not, and has Windows look for hardware anew.
CleanupResult QORBMediaDevnodeCleanup(ProductType product);

}  // namespace zelmar::device::audio
