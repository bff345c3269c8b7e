#include "Network/Physical/FileConnection.h"

#include <utility>

#include "Network/Transport/FileChannel.h"
#include "Utilities/PathText.h"

namespace zelmar::network::physical {

FileConnection::FileConnection(std::filesystem::path path)
    : Connection(ConnectionType::File, utilities::PathToWide(path)), path_(std::move(path)) {
  RefreshChannels();
}

ChannelList FileConnection::GetChannels() {
  const auto channels = transport::GetFileChannelList(path_);
  return {channels.begin(), channels.end()};
}

}  // namespace zelmar::network::physical
