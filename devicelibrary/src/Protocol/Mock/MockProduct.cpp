#include "Protocol/Mock/MockProduct.h"

#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "Protocol/Mock/MockDocument.h"
#include "Protocol/Mock/VexaCounts.h"

namespace zelmar::protocol::channel {
namespace {

using device::ProductType;

constexpr std::pair<std::string_view, ProductType> Products[] = {
    {"qorb5", ProductType::Qorb5},
    {"qorb7", ProductType::Qorb7},
    {"dual-qorb", ProductType::Qorb7},
    {"qorb7s", ProductType::Qorb9},
    {"qorb9", ProductType::Qorb9},
    {"visk8", ProductType::Visk8},
    {"generic-uvc", ProductType::GenericUvc},
};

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

ProductType ProductNamed(std::string_view type) {
  for (const auto& [name, product] : Products) {
    if (name == type) {
      return product;
    }
  }
  return ProductType::Unknown;
}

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

}  // namespace zelmar::protocol::channel
