/*
 * Fills the registry with the configuration commands by handing it to the register function of
 * each group of properties in turn. A group that has no call here is not registered by this
 * function, even if its properties are fully described elsewhere.
 */
#include "Device/Configuration/Properties.h"

#include "Device/Configuration/Properties/Families.h"

namespace zelmar::device::configuration {

void RegisterCommands(command::CommandRegistry& registry) {
  RegisterAudioDiagnostics(registry);
  RegisterAudioProcessing(registry);
  RegisterAudioStream(registry);
  RegisterClocks(registry);
  RegisterEqualiser(registry);
  RegisterGeometry(registry);
  RegisterHealth(registry);
  RegisterIdentity(registry);
  RegisterIndicators(registry);
  RegisterLocation(registry);
  RegisterMicrophone(registry);
  RegisterMixer(registry);
  RegisterProductionLine(registry);
  RegisterResets(registry);
  RegisterSpeaker(registry);
  RegisterStorage(registry);
  RegisterTopology(registry);
  RegisterUcpLink(registry);
  RegisterVersions(registry);
  RegisterVoiceAmplification(registry);
  RegisterVoiceLift(registry);
  RegisterZoning(registry);
}

}  // namespace zelmar::device::configuration
