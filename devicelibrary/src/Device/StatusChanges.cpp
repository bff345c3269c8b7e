/*
 * Compares two device statuses against a constant table of named bits and lists those that
 * changed. Bits that are missing from the table go unreported. Only the two given statuses count,
 * so a bit that flips and returns between them leaves no trace.
 */
#include "Device/StatusChanges.h"

namespace zelmar::device {

namespace {

// An empty whenCleared means that clearing the bit is not reported.
struct NamedBit {
  StatusBit position;
  std::string_view whenSet;
  std::string_view whenCleared{};  // Errors and warnings end without an event.
};

// A position is a byte index and a bit number, so {10, 5} is bit 5 of byte 10. The order of the
// rows is the order of the events. The rows for the bars have to agree with IsBarBit, which
// recognises them by byte 10 and a bit below HubPortCount. The names are literals, so the views in
// a StatusChange stay valid.
constexpr NamedBit NamedBits[] = {
    {{8, 0}, "UpdateInProgress", "UpdateFinished"},
    {status_bit::Transfer, "TransferInProgress", "TransferFinished"},
    {{8, 3}, "ShutdownInProgress", "ShutdownFinished"},
    {status_bit::SoftReset, "SoftResetInProgress", "SoftResetFinished"},
    {status_bit::HardReset, "HardResetInProgress", "HardResetFinished"},
    {status_bit::ConfigurationReset, "ConfigurationResetInProgress", "ConfigurationResetFinished"},
    {status_bit::FactoryReset, "FactoryResetInProgress", "FactoryResetFinished"},
    {{10, 0}, "Bar0Connected", "Bar0Disconnected"},
    {{10, 1}, "Bar1Connected", "Bar1Disconnected"},
    {{10, 2}, "Bar2Connected", "Bar2Disconnected"},
    {{10, 3}, "Bar3Connected", "Bar3Disconnected"},
    {{10, 4}, "Bar4Connected", "Bar4Disconnected"},
    {{10, 5}, "Bar5Connected", "Bar5Disconnected"},
    {status_bit::Subwoofer, "SubwooferConnected", "SubwooferDisconnected"},
    {status_bit::UsbConnected, "USBConnected", "USBDisconnected"},
    {{11, 1}, "SPIConnected", "SPIDisconnected"},
    {{11, 2}, "SPIControllerReset", "SPIControllerResetCleared"},
    {{11, 7}, "DebugPortConnected", "DebugPortDisconnected"},
    {{12, 0}, "ZoningEnabled", "ZoningDisabled"},
    {{12, 1}, "ZoningOn", "ZoningOff"},
    {{12, 2}, "VoiceAmplificationOn", "VoiceAmplificationOff"},
    {status_bit::LocationCalibration, "LocationCalibrationInProgress", "LocationCalibrationFinished"},
    {status_bit::FastTrain, "FastTrainInProgress", "FastTrainFinished"},
    {{14, 7}, "GeneralErrorLogged"},
    {{15, 0}, "HighTemperatureErrorChip0"},
    {{15, 1}, "HighTemperatureErrorChip1"},
    {{15, 2}, "MicrophoneError"},
    {{15, 3}, "TemperatureWarningRpi"},
    {{15, 4}, "TemperatureWarningChip0"},
    {{15, 5}, "TemperatureWarningChip1"},
};

}  // namespace

std::vector<StatusChange> ListStatusChanges(const DeviceStatus& before, const DeviceStatus& after) {
  std::vector<StatusChange> changes;
  for (const NamedBit& named : NamedBits) {
    const bool isSet = after.Has(named.position);
    const std::string_view eventName = isSet ? named.whenSet : named.whenCleared;
    // When bit {12, 1} goes from set to cleared, the result is "ZoningOff". When {15, 2} does, the
    // name is empty and nothing is added, though setting it gives "MicrophoneError".
    if (isSet != before.Has(named.position) && !eventName.empty()) {
      changes.push_back({named.position, isSet, eventName});
    }
  }
  return changes;
}

}  // namespace zelmar::device
