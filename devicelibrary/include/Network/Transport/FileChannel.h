#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Network/Transport/Channel.h"

namespace zelmar::network::transport {

// Reads and replaces the file of a simulated device, always whole. All channels on one file share one recursive lock,
// which every operation takes.
class FileChannel : public Channel {
 public:
  using Lock = std::unique_lock<std::recursive_mutex>;

  explicit FileChannel(std::filesystem::path path);

  std::uint32_t GetMaxWriteSize() const override { return NominalTransferSize; }
  std::uint32_t GetMaxReadSize() const override { return NominalTransferSize; }

  const std::filesystem::path& Path() const { return path_; }

  // Keeps other threads off the file across several operations. The lock must not outlive the channel.
  [[nodiscard]] Lock LockFile() const;

  // Whether the file is there: the device has not left.
  bool Exists() const;

  // Nothing when the file cannot be read.
  std::optional<std::string> ReadAll() const;

  // Creates or replaces the file in one step. On failure, as for a read-only file, it is left as it was.
  bool WriteAll(std::string_view content);

  // Renames the file to a name that no monitor looks for, and back: the device leaves and returns.
  bool TakeAway();
  bool PutBack();

  // How often this file has been put back while any channel was on it, and how often any file has. They tell of an
  // absence that was over before a monitor had looked.
  std::uint32_t ReturnCount() const;
  static std::uint32_t TotalReturnCount();

 private:
  struct SharedState;

  static constexpr std::uint32_t NominalTransferSize = 64;

  const std::filesystem::path path_;
  const std::shared_ptr<SharedState> shared_;
};

std::vector<std::shared_ptr<FileChannel>> GetFileChannelList(const std::filesystem::path& path);

}  // namespace zelmar::network::transport
