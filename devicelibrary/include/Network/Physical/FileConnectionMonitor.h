#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <set>
#include <vector>

#include "Network/Physical/ConnectionMonitor.h"
#include "Network/Physical/UvcProductInfo.h"
#include "Network/Transport/FileChannel.h"

namespace zelmar::network::physical {

// Finds simulated devices: one for each *.json file at any depth below the watched directories. A file that cannot be
// understood is left out, and so is a generic camera that is not a managed product. Only a file's coming and going
// counts as a change, not its being rewritten.
class FileConnectionMonitor final : public ConnectionMonitor {
 public:
  explicit FileConnectionMonitor(std::vector<UsbProductId> managedProducts);
  ~FileConnectionMonitor() override;

  // Watches a directory, which need not exist yet; a file's path stands for its directory. Returns whether that
  // brought new device files, which a rescan will report shortly.
  bool AddDirectory(const std::filesystem::path& path);

  // The directory's devices leave at the next rescan, which this does not bring about.
  void RemoveDirectory(const std::filesystem::path& path);

  // The generic cameras among the files, managed or not. Throws if one has no "friendlyName" text.
  std::vector<UvcProductInfo> ListUvcProducts() const;

 private:
  void Run() override;
  ConnectionList Scan() override;

  // Returns whether any file came or went.
  bool UpdateFiles();
  std::set<std::filesystem::path> Files() const;

  // Needs mutex_ held.
  std::filesystem::path DirectoryMeantBy(const std::filesystem::path& path) const;

  mutable std::mutex mutex_;  // Guards what follows. A file's lock may be taken while it is held, never the reverse.
  std::set<std::filesystem::path> directories_;
  std::set<std::filesystem::path> files_;
  std::uint32_t returnsSeen_ = transport::FileChannel::TotalReturnCount();
};

}  // namespace zelmar::network::physical
