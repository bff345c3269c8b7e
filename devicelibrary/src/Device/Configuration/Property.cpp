#include "Device/Configuration/Property.h"

#include "Device/Configuration/Command.h"

namespace zelmar::device::configuration {

void Register(command::CommandRegistry& registry, std::initializer_list<const Property*> properties) {
  for (const Property* property : properties) {
    const auto add = [&](std::string_view name, std::size_t index) {
      registry.Register(name, [property, index](const command::CommandArgs& args) {
        return std::make_unique<Command>(*property, index, args);
      });
    };
    if (!property->name.empty()) {
      add(property->name, 0);
    }
    std::size_t index = 0;
    for (const char* name : property->family) {
      add(name, index++);
    }
  }
}

}  // namespace zelmar::device::configuration
