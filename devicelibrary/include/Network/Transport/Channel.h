#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace zelmar::network::transport {

enum class ChannelType : std::uint32_t {
  Hid = 0,
  Uvc = 1,
  Spi = 2,
  File = 3,
  Socket = 4,  // A device of a mock server.
  UdpSocket = 5,
  Bulk = 6,
  UdpEvent = 8,
};

constexpr bool IsSimulated(ChannelType type) { return type == ChannelType::File || type == ChannelType::Socket; }

// A byte-level link to one endpoint of a device, open for as long as it lives. Each kind adds its own transfers.
class Channel {
 public:
  virtual ~Channel() = default;

  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  ChannelType GetType() const { return type_; }
  const std::wstring& GetName() const { return name_; }

  virtual std::uint32_t GetMaxWriteSize() const = 0;
  virtual std::uint32_t GetMaxReadSize() const = 0;

 protected:
  Channel(ChannelType type, std::wstring name) : type_(type), name_(std::move(name)) {}

 private:
  const ChannelType type_;
  const std::wstring name_;
};

}  // namespace zelmar::network::transport
