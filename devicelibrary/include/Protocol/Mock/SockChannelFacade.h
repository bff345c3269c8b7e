#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Network/Transport/SocketChannel.h"
#include "Protocol/Mock/Mock.h"

namespace zelmar::protocol::channel {

// A document operation that the server refused, or whose answer was lost or unusable. What the document holds is then
// unknown, so the request that needed it fails.
class MockServerFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A channel of a simulated device whose document is kept by a mock server. Each operation is one request. A value that
// the document lacks gives the operation's neutral result; an operation that the server did not carry out throws
// MockServerFailure, except the audio streams, which give their neutral result. None of them locks: the caller holds
// this facade's lock, which is MockServerMutex.
class SockChannelFacade final : public Mock {
 public:
  explicit SockChannelFacade(const std::shared_ptr<network::transport::SocketChannel>& channel)
      : Mock(channel), channel_(*channel) {}

  // The keys that are not empty, with a backslash between them.
  static std::string JoinKeyPath(const KeyPath& path);

  void Lock() override { network::transport::MockServerMutex().lock(); }
  void Unlock() override { network::transport::MockServerMutex().unlock(); }

  void Restart() override;
  bool Open() override { return channel_.Open(); }
  bool Close(bool /*save*/) override { return channel_.Close(); }
  bool IsDeviceGone() override { return channel_.FoundDeviceGone(); }

  bool HasDynamicProperty(const std::string& key) override;
  bool HasDefaultDynamicProperty(const std::string& key) override;
  utilities::Bytes GetDynamicPropertyValue(const std::string& key) override;

  std::string GetString(const KeyPath& path) override;
  std::int32_t GetInt(const KeyPath& path) override;
  std::uint64_t GetUInt64(const KeyPath& path) override;
  ValueKind Exists(const KeyPath& path) override;
  ValueKind DefaultExists(const KeyPath& path) override;

  bool SetString(const KeyPath& path, const std::string& value) override;
  bool SetInt(const KeyPath& path, std::int32_t value) override;
  bool SetInt64(const KeyPath& path, std::int64_t value) override;
  bool SetArrayElementValue(const KeyPath& path, const std::string& arrayKey, std::uint32_t index,
                            const KeyPath& elementPath, const std::string& value) override;

  void ResetToDefaults() override;
  bool ResetToDefault(const KeyPath& path) override;
  bool ResetMatchingToDefault(const KeyPath& path, const std::string& keyPart) override;

  utilities::Bytes SubscribeInputAudioStream(utilities::ByteView request) override;
  utilities::Bytes SubscribeOutputAudioStream(std::uint32_t first, const std::array<std::uint32_t, 3>& format) override;
  bool UnsubscribeAudioStream(std::uint32_t streamId) override;
  utilities::SharedBytes GetAudioStreamFrames(std::uint32_t streamId) override;

 private:
  enum class Operation : std::uint8_t;

  utilities::Bytes Query(Operation operation, std::string_view text);
  std::uint8_t QueryByte(Operation operation, std::string_view text);
  utilities::Bytes QueryStream(Operation operation, std::string_view text);

  // A store must be done; a reset may find no default to copy, which gives false.
  bool Store(Operation operation, std::string_view text, utilities::ByteView data);
  bool Reset(Operation operation, std::string_view text = {}, utilities::ByteView data = {});
  bool Change(Operation operation, std::string_view text = {}, utilities::ByteView data = {});

  network::transport::SocketChannel& channel_;
};

}  // namespace zelmar::protocol::channel
