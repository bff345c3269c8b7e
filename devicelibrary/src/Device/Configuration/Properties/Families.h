#pragma once

#include "Device/Configuration/Command.h"
#include "Device/Configuration/Properties/Preparers.h"
#include "Device/Configuration/Properties/RecordReading.h"
#include "Device/Configuration/Property.h"
#include "Utilities/ByteReader.h"

// Each family of properties is declared in the file of its name.
namespace zelmar::device::configuration {

using command::LowByte;
using command::Refuse;
using command::RequireWithin;
using command::ResponseValueType;
using utilities::ByteReader;

inline constexpr int AllHubPorts = (1 << HubPortCount) - 1;  // As a mask.
inline constexpr std::size_t SerialLength = 15;

// Voice lift switches the acoustic cancellers, which are these two names of their family.
extern const Property AcousticCancellation;
inline constexpr std::size_t EchoCancellerIndex = 0;
inline constexpr std::size_t FeedbackCancellerIndex = 1;

void RegisterAudioDiagnostics(command::CommandRegistry& registry);
void RegisterAudioProcessing(command::CommandRegistry& registry);
void RegisterAudioStream(command::CommandRegistry& registry);
void RegisterClocks(command::CommandRegistry& registry);
void RegisterEqualiser(command::CommandRegistry& registry);
void RegisterGeometry(command::CommandRegistry& registry);
void RegisterHealth(command::CommandRegistry& registry);
void RegisterIdentity(command::CommandRegistry& registry);
void RegisterIndicators(command::CommandRegistry& registry);
void RegisterLocation(command::CommandRegistry& registry);
void RegisterMicrophone(command::CommandRegistry& registry);
void RegisterMixer(command::CommandRegistry& registry);
void RegisterProductionLine(command::CommandRegistry& registry);
void RegisterResets(command::CommandRegistry& registry);
void RegisterSpeaker(command::CommandRegistry& registry);
void RegisterStorage(command::CommandRegistry& registry);
void RegisterTopology(command::CommandRegistry& registry);
void RegisterUcpLink(command::CommandRegistry& registry);
void RegisterVersions(command::CommandRegistry& registry);
void RegisterVoiceAmplification(command::CommandRegistry& registry);
void RegisterVoiceLift(command::CommandRegistry& registry);
void RegisterZoning(command::CommandRegistry& registry);

}  // namespace zelmar::device::configuration
