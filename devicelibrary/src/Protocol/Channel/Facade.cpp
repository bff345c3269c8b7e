#include "Protocol/Channel/Facade.h"

#include <utility>

#include "Utilities/Substrings.h"

namespace zelmar::protocol::channel {

Facade::Facade(std::shared_ptr<network::transport::Channel> transport) : transport_(std::move(transport)) {}

void Facade::SetName(std::string name) {
  const std::lock_guard lock(nameMutex_);
  name_ = std::move(name);
}

std::string Facade::GetName() const {
  const std::lock_guard lock(nameMutex_);
  return name_;
}

bool Facade::NameContains(std::string_view text) const { return utilities::Contains(GetName(), text); }

Role Facade::GetRole() const { return RoleOf(GetName()); }

}  // namespace zelmar::protocol::channel
