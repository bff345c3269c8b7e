#pragma once

#include "Device/Configuration/Command.h"
#include "Device/Configuration/Properties/Preparers.h"
#include "Device/Configuration/Property.h"
#include "Utilities/ByteReader.h"

// Each family of properties is declared in the file of its name.
namespace zelmar::device::configuration {

using command::LowByte;
using command::Refuse;
using command::RequireWithin;
using command::ResponseValueType;
using utilities::ByteReader;

void RegisterHealth(command::CommandRegistry& registry);
void RegisterIdentity(command::CommandRegistry& registry);
void RegisterProductionLine(command::CommandRegistry& registry);
void RegisterResets(command::CommandRegistry& registry);
void RegisterServices(command::CommandRegistry& registry);
void RegisterSpeaker(command::CommandRegistry& registry);
void RegisterTopology(command::CommandRegistry& registry);
void RegisterVersions(command::CommandRegistry& registry);

}  // namespace zelmar::device::configuration
