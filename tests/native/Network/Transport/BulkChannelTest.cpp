#include "Network/Transport/BulkChannel.h"

#include <gmock/gmock.h>

#include "support/Peers/ScriptedResponder.h"
#include "support/Services/ShortenedClock.h"
#include "support/Usb/FakeUsbTree.h"

namespace zelmar::network::transport {
namespace {

using platform::UsbPipe;
using platform::UsbPipeType;
using test::FakeWinUsb;
using testing::ElementsAre;
using utilities::Bytes;

UsbPipe Bulk(std::uint8_t id, std::uint16_t size) { return {id, UsbPipeType::Bulk, size}; }

class BulkChannelTest : public testing::Test {
 protected:
  const std::shared_ptr<test::ScriptedResponder> device = std::make_shared<test::ScriptedResponder>();
  test::FakeUsbTree usb;
};

TEST_F(BulkChannelTest, ListsTheInterfacesOfOneDeviceThatCanBeOpened) {
  const platform::Guid id{7};
  usb.Plug({.productId = 1, .serial = L"OTHER", .winUsb = FakeWinUsb{}});
  usb.Plug({.productId = 2, .serial = L"BUSY", .containerId = id, .winUsb = FakeWinUsb{}});
  usb.Plug({.productId = 3, .serial = L"LOOSE", .containerId = id, .winUsb = FakeWinUsb{}});
  usb.Plug({.productId = 0x8004, .containerId = id, .winUsb = FakeWinUsb{}});
  usb.Fail("OpenWinUsb", L"busy");
  usb.Fail("ContainerId", L"loose");

  const auto channels = GetBulkChannelList(id);

  ASSERT_EQ(channels.size(), 1U);
  EXPECT_EQ(channels[0]->GetProductId(), 0x8004);
}

TEST_F(BulkChannelTest, UsesTheFirstSettingThatHasBulkPipesBothWays) {
  const FakeWinUsb::Setting interruptOnly{{0x81, UsbPipeType::Interrupt, 8}, {0x01, UsbPipeType::Interrupt, 8}};
  const FakeWinUsb::Interface halves{{Bulk(0x82, 16)}, {Bulk(0x02, 16)}};
  const FakeWinUsb::Interface wanted{
      {}, {Bulk(0x83, 32), Bulk(0x03, 64), Bulk(0x84, 128)}, {Bulk(0x85, 512), Bulk(0x05, 512)}};
  const auto id = usb.Plug({.winUsb = FakeWinUsb{device, {{interruptOnly}, halves, wanted, halves}}});

  auto channel = GetBulkChannelList(id).at(0);

  EXPECT_EQ(channel->GetMaxReadSize(), 128U);
  EXPECT_EQ(channel->GetMaxWriteSize(), 64U);
  EXPECT_TRUE(channel->Write(Bytes{1}));
  device->Queue({2});
  EXPECT_EQ(channel->Read(), Bytes{2});
  EXPECT_EQ(usb.OpenHandles(), 2U);
  channel.reset();
  EXPECT_EQ(usb.OpenHandles(), 0U);
}

TEST_F(BulkChannelTest, AChannelWhosePipesCannotBeFoundFailsEveryTransfer) {
  const auto id = usb.Plug({.winUsb = FakeWinUsb{device, {{}, {{Bulk(0x81, 64), Bulk(0x01, 64)}}}}});
  device->Queue({1});
  for (const char* operation : {"ReadDescriptor", "OpenAssociated", "QuerySetting", "QueryPipe"}) {
    SCOPED_TRACE(operation);
    usb.ClearFaults();
    usb.Fail(operation);

    const auto channel = GetBulkChannelList(id).at(0);

    EXPECT_EQ(channel->GetMaxWriteSize(), 0U);
    EXPECT_FALSE(channel->Write(Bytes{1}));
    EXPECT_EQ(channel->Read(), Bytes{0xFF});
  }
}

TEST_F(BulkChannelTest, MovesAtMostOnePacketAtATime) {
  const auto channel = GetBulkChannelList(usb.Plug({.winUsb = FakeWinUsb{device}})).at(0);

  EXPECT_FALSE(channel->Write({}));
  EXPECT_FALSE(channel->Write(Bytes(513, 1)));
  EXPECT_TRUE(channel->Write(Bytes(512, 2)));
  EXPECT_THAT(device->Received(), ElementsAre(Bytes(512, 2)));
  usb.Fail("WritePipe");
  EXPECT_FALSE(channel->Write(Bytes{3}));

  device->Queue(Bytes(12, 4));
  device->Queue({});
  EXPECT_EQ(channel->Read(), Bytes(12, 4));
  EXPECT_EQ(channel->Read(), Bytes{0xFF});
  const test::PauseRecorder waits;
  EXPECT_EQ(channel->Read(), Bytes{0xFF});
  EXPECT_THAT(waits.Timeouts(), ElementsAre(std::chrono::seconds(1)));
}

}  // namespace
}  // namespace zelmar::network::transport
