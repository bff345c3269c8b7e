#pragma once

#include <cstdint>
#include <string>

#include "Utilities/Bytes.h"

namespace zelmar::protocol {

enum class ReplyProtocol : std::uint32_t {
  Configuration = 0,  // Also cameras and the firmware version.
  FileTransfer = 1,
  FirmwareLoad = 2,
  UniConnect = 3,
  VexaAudio = 4,
};

// The outcome of checking one reply.
struct ReplyResult {
  static constexpr std::uint8_t SuccessStatus = 200;

  ReplyProtocol protocol = ReplyProtocol::Configuration;
  bool ok = false;
  bool failed = false;       // Never set together with `ok`. Neither is set while a camera is still working.
  bool retry = false;        // Reading or sending again may help. A firmware-load reply can be `ok` and still ask so.
  std::uint8_t status = 0;   // SuccessStatus or the device's own code, in the families that have one.
  std::uint64_t waitMs = 0;  // The pause before a retry.
  std::string statusName{};  // Empty when the check does not name the outcome.
  std::string message{};
  utilities::Bytes value{};
  utilities::SharedBytes payload{};  // Block-transfer or audio data; null when there is none.
};

}  // namespace zelmar::protocol
