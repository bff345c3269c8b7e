#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Protocol/Channel/Facade.h"
#include "Protocol/Mock/MockDocument.h"

namespace zelmar::protocol::channel {

class MockAutoClose;

// A channel of a simulated device. A write applies the request to the device's document, and a read builds the reply
// that the real device would send. Where the document lives is up to the subclass: in a file, or on a mock server.
class Mock : public Facade {
 public:
  bool Write(const PacketPtr& packet) override;
  PacketPtr Read() override;

  void SetVersionText(const std::string& text) override;
  void SetSupportedCommands(const std::vector<device::command::CommandDescriptor>& commands) override;
  std::vector<device::command::CommandDescriptor> GetSupportedCommands() const;

  // The stored USB speed, or else the default one, which is then stored. 0 when there is neither.
  // Takes the exchange lock itself.
  std::int32_t GetUsbSpeed();

  // The VEXA component that bubble-parameter requests address.
  static constexpr std::uint8_t NoComponent = 255;
  std::uint8_t GetComponentIndex() const { return componentIndex_; }
  void SetComponentIndex(std::uint8_t index) { componentIndex_ = index; }

  // The device goes away and comes back.
  virtual void Restart() = 0;

  // Every operation below needs the document open. With `save`, closing makes the changes permanent.
  virtual bool Open() = 0;
  virtual bool Close(bool save) = 0;

  // Value generators, by state key.
  virtual bool HasDynamicProperty(const std::string& key) = 0;
  virtual bool HasDefaultDynamicProperty(const std::string& key) = 0;
  virtual utilities::Bytes GetDynamicPropertyValue(const std::string& key) = 0;

  // A value that is missing or of another kind reads as empty, or 0.
  virtual std::string GetString(const KeyPath& path) = 0;
  virtual std::int32_t GetInt(const KeyPath& path) = 0;
  virtual std::uint64_t GetUInt64(const KeyPath& path) = 0;
  virtual ValueKind Exists(const KeyPath& path) = 0;
  virtual ValueKind DefaultExists(const KeyPath& path) = 0;

  // Missing objects on the path are created.
  virtual bool SetString(const KeyPath& path, const std::string& value) = 0;
  virtual bool SetInt(const KeyPath& path, std::int32_t value) = 0;
  virtual bool SetInt64(const KeyPath& path, std::int64_t value) = 0;

  // Stores the text at `elementPath` inside element `index` of the array `arrayKey` under the path.
  virtual bool SetArrayElementValue(const KeyPath& path, const std::string& arrayKey, std::uint32_t index,
                                    const KeyPath& elementPath, const std::string& value) = 0;

  // Copy from the default document: everything, one value, or the members whose key contains `keyPart`.
  virtual void ResetToDefaults() = 0;
  virtual bool ResetToDefault(const KeyPath& path) = 0;
  virtual bool ResetMatchingToDefault(const KeyPath& path, const std::string& keyPart) = 0;

  // Subscribing gives the value of the reply. The frames are null when none are waiting.
  virtual utilities::Bytes SubscribeInputAudioStream(utilities::ByteView request) = 0;
  virtual utilities::Bytes SubscribeOutputAudioStream(std::uint32_t first,
                                                      const std::array<std::uint32_t, 3>& format) = 0;
  virtual bool UnsubscribeAudioStream(std::uint32_t streamId) = 0;
  virtual utilities::SharedBytes GetAudioStreamFrames(std::uint32_t streamId) = 0;

 protected:
  explicit Mock(std::shared_ptr<network::transport::Channel> transport) : Facade(std::move(transport)) {}

 private:
  struct Exchange {
    PacketPtr request;
    bool confirmed = false;  // A set that the device carried out.
  };

  bool Apply(Exchange& exchange);
  PacketPtr Reply(Role role, const Exchange& exchange, MockAutoClose& document);
  PacketPtr ReplyToProperty(const Exchange& exchange, MockAutoClose& document);

  std::string GetVersionText() const;
  Exchange GetLastExchange() const;
  std::uint8_t NextReplySequence();

  std::atomic<std::uint8_t> componentIndex_ = NoComponent;

  mutable std::mutex mutex_;  // Guards the members below.
  std::vector<device::command::CommandDescriptor> supportedCommands_;
  std::string versionText_ = "0.0.0";
  Exchange last_;  // The last write, which every read answers.
  std::uint8_t replySequence_ = 0;
};

}  // namespace zelmar::protocol::channel
