#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "Network/Transport/FileChannel.h"
#include "Protocol/Mock/Mock.h"
#include "Protocol/Mock/MockDocumentFile.h"
#include "Utilities/Signal.h"

namespace zelmar::protocol::channel {

// A channel of a simulated device whose document is a JSON file. It has no audio streams.
class File : public Mock {
 public:
  explicit File(const std::shared_ptr<network::transport::FileChannel>& channel);

  // Takes the file away for five seconds, and blocks until it is back. Interrupt puts it back at once.
  void Restart() override;
  void Interrupt() override;
  bool IsDeviceGone() override;

  bool Open() override;
  bool Close(bool save) override;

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

  utilities::Bytes SubscribeInputAudioStream(utilities::ByteView) override { return {}; }
  utilities::Bytes SubscribeOutputAudioStream(std::uint32_t, const std::array<std::uint32_t, 3>&) override {
    return {};
  }
  bool UnsubscribeAudioStream(std::uint32_t) override { return false; }
  utilities::SharedBytes GetAudioStreamFrames(std::uint32_t) override { return nullptr; }

 private:
  const std::shared_ptr<network::transport::FileChannel> channel_;
  MockDocumentFile file_;
  utilities::Signal interrupted_;
};

}  // namespace zelmar::protocol::channel
