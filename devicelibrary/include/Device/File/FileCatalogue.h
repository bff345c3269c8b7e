#pragma once

#include <cstdint>
#include <string_view>

namespace zelmar::device::file {

// A device numbers its files in two ways: one for classic transfers, and another for block transfers.
using FileId = std::uint16_t;

// Classic ids have the category in the low byte and the index of the name in the high byte, except the mixer engine's.
inline constexpr FileId RegistrationFile = 0x0100;
inline constexpr FileId FirmwareUpdateFile = 0x0900;
inline constexpr FileId MixerEngineFile = 0x000A;

// The classic id of a file. Throws UnsupportedCommandException, whose text lists the valid choices.
FileId ResolveFileId(std::string_view category, std::string_view name);

// Block-transfer ids have a group in the high byte and an index in the low byte.
namespace ucp_file {

enum FileIdTable : FileId {
  BootSecboot = 0x0000,
  BootApp1,
  BootApp20,
  BootMfg,
  BootRecovery,
  BootSecbootSg,
  SysChip1app0Cpy = 0x0100,
  SysChip1app1Cpy,
  SysChip1mfgCpy,
  SysB3app0Cpy,
  SysB3app1Cpy,
  SysChip1app0Tf,
  SysChip1app1Tf,
  SysHalvpkg,
  SysSecbootDat,
  DataIot = 0x0200,
  DataImpulse,
  DataError,
  DataCfgdata,
  DataEcrecord,
  DataDebuglog,
  DataBpconfig,
  EarconPwron = 0x0300,
  EarconCntdn,
  EarconCalibdone,
  EarconUsbconct,
  EarconUsbgood,
  EarconUsbfail,
  EarconIncall,
  EarconHangup,
  EarconMute,
  EarconUnmute,
  EarconVolup,
  EarconVoldn,
  EarconVolmax,
  EarconVolmin,
  TmpSecboot = 0x0400,
  TmpGeneral,
  ZfwupFwpk = 0x0500,
  ZfwupApp1pk,
  ZfwupApp2pk,
  ZfwupMfgpk,
  ZfwupRecoverypk = ZfwupMfgpk,
  ZfwupSecbootpk = ZfwupMfgpk,
  BlockBlkA = 0x0600,
  BlockBlkB,
  BlockBlkC,
  BlockBlkD,
  ConfigMixerCfg = 0x0700,
  Named = 0xFFFF,  // The file is chosen by its name.
};

}  // namespace ucp_file

}  // namespace zelmar::device::file
