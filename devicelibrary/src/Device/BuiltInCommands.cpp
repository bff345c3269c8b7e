/*
 * Gathers the configuration, camera, file and audio commands in one registry, which the first call
 * of BuiltInCommands builds and later calls share.
 */
#include "Device/BuiltInCommands.h"

#include "Device/Audio/StreamCommands.h"
#include "Device/Camera/Properties.h"
#include "Device/Configuration/Properties.h"
#include "Device/File/ClassicCommands.h"
#include "Device/File/UcpCommands.h"
#include "Platform/Immortal.h"

namespace zelmar::device {
namespace {

command::CommandRegistry RegisterAll() {
  command::CommandRegistry registry;
  configuration::RegisterCommands(registry);
  camera::RegisterCommands(registry);
  file::RegisterClassicCommands(registry);
  file::RegisterUcpCommands(registry);
  audio::RegisterCommands(registry);
  return registry;
}

}  // namespace

const command::CommandRegistry& BuiltInCommands() {
  // The language has a local static initialised once, even if several threads make the first call
  // together.
  static const platform::Immortal<command::CommandRegistry> registry(RegisterAll());
  return *registry;
}

}  // namespace zelmar::device
