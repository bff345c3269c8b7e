#pragma once

#include <cstdint>
#include <filesystem>

#include <nlohmann/json_fwd.hpp>

#include "Network/Physical/Connection.h"
#include "Network/Physical/UsbProductId.h"
#include "Network/Transport/FileChannel.h"

namespace zelmar::network::physical {

// A simulated device that lives in a file. Its id is the path, and its one channel is a FileChannel.
class FileConnection final : public Connection {
 public:
  explicit FileConnection(std::filesystem::path path);

  const std::filesystem::path& Path() const { return file_.Path(); }
  std::uint32_t GetReturnCount() const override { return returnCount_; }

 private:
  ChannelList GetChannels(const ChannelList& previous) override;

  const transport::FileChannel file_;  // Keeps the file's count going for as long as the connection is known.
  const std::uint32_t returnCount_ = file_.ReturnCount();
};

// The USB ids in the document of a generic camera. Each is a number or its decimal text, and 0 when it is neither.
// Throws for a text that is no number.
UsbProductId ReadCameraProduct(const nlohmann::json& document);

}  // namespace zelmar::network::physical
