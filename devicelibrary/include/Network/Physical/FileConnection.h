#pragma once

#include <filesystem>

#include "Network/Physical/Connection.h"

namespace zelmar::network::physical {

// A simulated device that lives in a file. Its id is the path, and its one channel is a FileChannel.
class FileConnection final : public Connection {
 public:
  explicit FileConnection(std::filesystem::path path);

  const std::filesystem::path& Path() const { return path_; }

 private:
  ChannelList GetChannels() override;

  const std::filesystem::path path_;
};

}  // namespace zelmar::network::physical
