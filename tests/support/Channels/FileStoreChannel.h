#pragma once

#include <memory>
#include <utility>

#include "Protocol/Channel/Facade.h"
#include "Utilities/ByteWriter.h"
#include "support/Channels/FakeTransport.h"
#include "support/Peers/FakeFileStore.h"

namespace zelmar::test {

// A channel facade straight onto a file store, for tests that need no USB tree.
class FileStoreChannel final : public protocol::channel::Facade {
 public:
  explicit FileStoreChannel(std::shared_ptr<FakeFileStore> store)
      : Facade(std::make_shared<FakeTransport>()), store_(std::move(store)) {}

  bool Write(const protocol::PacketPtr& packet) override {
    return store_->Receive(utilities::ByteWriter().U8(0).Append(packet->frame).Take());
  }

  protocol::PacketPtr Read() override {
    return protocol::channel::MakeReply(GetRole(), store_->Send(0).value_or(utilities::Bytes{}));
  }

 private:
  const std::shared_ptr<FakeFileStore> store_;
};

}  // namespace zelmar::test
