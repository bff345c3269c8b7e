#pragma once

#include <memory>

#include "Network/Physical/SPIConnection.h"
#include "Protocol/Connection/Facade.h"

namespace zelmar::protocol::connection {

// A device on an SPI bus.
class SPI final : public Facade {
 public:
  explicit SPI(const std::shared_ptr<network::physical::SPIConnection>& connection);

  device::ProductType GetProductType() const override { return device::ProductType::Qorb9; }
};

}  // namespace zelmar::protocol::connection
