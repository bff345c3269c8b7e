#pragma once

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "Device/ProductType.h"

// What the "type" text of a simulated device stands for. Anything else is Unknown.
namespace zelmar::protocol::channel {

// Unknown also for the VEXA products, which the text alone does not tell apart.
device::ProductType ProductNamed(std::string_view type);

// Tells the VEXA products apart by the document's component counts.
device::ProductType ProductOfDocument(const nlohmann::json& document);

}  // namespace zelmar::protocol::channel
