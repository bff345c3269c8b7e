#include "Protocol/Mock/MockProduct.h"

#include <algorithm>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "Protocol/Mock/MockDocument.h"
#include "Protocol/Mock/VexaCounts.h"

namespace zelmar::protocol::channel {
namespace {

using device::ProductType;
using device::firmware::BuildType;

constexpr std::pair<std::string_view, ProductType> Products[] = {
    {"qorb5", ProductType::Qorb5},
    {"qorb7", ProductType::Qorb7},
    {"dual-qorb", ProductType::Qorb7},
    {"qorb7s", ProductType::Qorb9},
    {"qorb9", ProductType::Qorb9},
    {"visk8", ProductType::Visk8},
    {"generic-uvc", ProductType::GenericUvc},
};

constexpr std::pair<std::string_view, BuildType> BuildTypes[] = {
    {"release", BuildType::Release},
    {"development", BuildType::Development},
    {"manufacturing", BuildType::Manufacturing},
};

template <typename Value, std::size_t Size>
Value Named(const std::pair<std::string_view, Value> (&table)[Size], std::string_view name) {
  const auto entry = std::ranges::find(table, name, &std::pair<std::string_view, Value>::first);
  return entry == std::end(table) ? Value::Unknown : entry->second;
}

ProductType ProductOf(const VexaCounts& counts) {
  if (counts.hubs != 0) {
    return ProductType::VexaHub;
  }
  if (counts.pods == 1) {
    return ProductType::VexaPod;
  }
  return counts.bars == 1 ? ProductType::VexaBar : ProductType::Unknown;
}

}  // namespace

ProductType ProductNamed(std::string_view type) { return Named(Products, type); }

ProductType ProductOfDocument(const nlohmann::json& document) {
  const std::string type = MockDocumentGetString({"type"}, document);
  if (!IsVexaType(type)) {
    return ProductNamed(type);
  }
  if (!VexaCounts::AreAllIn(document)) {
    return ProductOf(VexaCounts::OfLoneComponent(type).value_or(VexaCounts{.hubs = 1}));
  }
  try {
    return ProductOf(VexaCounts::Of(document));
  } catch (const std::exception&) {
    return ProductType::Unknown;
  }
}

BuildType BuildTypeNamed(std::string_view buildType) { return Named(BuildTypes, buildType); }

}  // namespace zelmar::protocol::channel
