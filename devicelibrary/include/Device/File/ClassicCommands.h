#pragma once

#include <cstdint>
#include <functional>

#include "Device/Command/CommandRegistry.h"
#include "Device/File/FileCatalogue.h"
#include "Utilities/Bytes.h"

// The steps of a classic transfer, as commands on the "file-transfer" channel.
namespace zelmar::device::file {

namespace commands {
inline constexpr char TransferStatus[] = "request_file_transfer_status";
inline constexpr char Cancel[] = "cancel_file_transfer";
inline constexpr char OpenForRead[] = "open_file_for_read";
inline constexpr char OpenForWrite[] = "open_file_for_write";
inline constexpr char Delete[] = "request_delete_file";
inline constexpr char Close[] = "close_file";
inline constexpr char ReadPayload[] = "read_payload";
inline constexpr char WritePayload[] = "write_payload";
}  // namespace commands

// The `parameters` of every one of them.
struct Parameters {
  FileId fileId = 0;
  std::uint64_t readSize = 0;      // 0 for all that is left.
  utilities::ByteView contents{};  // To be written. They must outlive the command.

  // Told of each block that the device has confirmed. Returning true cancels the write.
  std::function<bool(std::uint8_t percent)> onBlockWritten{};
};

// When the device refuses, the response is still named "Success" and its code is the device's status.
class Command : public command::Command {
 public:
  // After a failed run: whether another would start from the same place in the file.
  virtual bool IsRepeatable() const { return true; }

 protected:
  explicit Command(command::CommandArgs args);

  const Parameters parameters_;
};

void RegisterClassicCommands(command::CommandRegistry& registry);

}  // namespace zelmar::device::file
