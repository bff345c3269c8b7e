#pragma once

#include <filesystem>

#include <nlohmann/json_fwd.hpp>

#include "Network/Physical/Connection.h"
#include "Network/Physical/UsbProductId.h"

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

// The USB ids in the document of a generic camera. Each is a number or its decimal text, and 0 when it is neither.
// Throws for a text that is no number.
UsbProductId ReadCameraProduct(const nlohmann::json& document);

}  // namespace zelmar::network::physical
