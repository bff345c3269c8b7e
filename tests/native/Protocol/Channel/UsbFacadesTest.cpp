#include <gmock/gmock.h>

#include <thread>

#include "Protocol/Channel/Hid.h"
#include "Protocol/Channel/UsbBulk.h"
#include "Protocol/Packet/ConfigurationPacket.h"
#include "Protocol/Packet/FileTransferPacket.h"
#include "Protocol/Packet/FirmwareLoadPacket.h"
#include "Protocol/Packet/FirmwareVersionPacket.h"
#include "Protocol/Packet/UniConnectPacket.h"
#include "support/Hex.h"
#include "support/Padded.h"
#include "support/Peers/FakeAudioBar.h"
#include "support/Peers/ScriptedResponder.h"
#include "support/Services/OutputCapture.h"
#include "support/Usb/FakeUsbTree.h"

namespace zelmar::protocol::channel {
namespace {

using network::transport::GetBulkChannelList;
using network::transport::GetHidChannelList;
using test::Hex;
using test::Padded;
using testing::ElementsAre;
using utilities::Bytes;

PacketPtr WithFrame(Bytes frame) { return std::make_shared<firmware_load::CommandPacket>(std::move(frame)); }

template <typename Kind>
bool Is(const PacketPtr& packet) {
  return std::dynamic_pointer_cast<Kind>(packet) != nullptr;
}

// One device, reached through both kinds of facade.
struct Rig {
  Rig(std::uint16_t productId, const std::string& name, std::uint16_t reportLength = 64)
      : id(usb.Plug({.productId = productId,
                     .hid = {{.usagePage = 0xFFA0, .responder = device, .reportLength = reportLength}},
                     .winUsb = test::FakeWinUsb{device}})) {
    hid.SetName(name);
    bulk.SetName(name);
  }

  const std::shared_ptr<test::ScriptedResponder> device = std::make_shared<test::ScriptedResponder>();
  test::FakeUsbTree usb;
  const platform::Guid id;
  Hid hid{GetHidChannelList(id).at(0)};
  UsbBulk bulk{GetBulkChannelList(id).at(0)};
};

TEST(UsbFacadesTest, FrameARequestByNameAndProductTheSameWayEachTime) {
  const struct {
    const char* name;
    std::uint16_t productId;
    Bytes overHid;
    Bytes overBulk;
  } cases[] = {
      {"config", 1, Padded(Hex("6a 00 cc 01")), Padded(Hex("6a 00 cc 01"))},
      {"hid-config", 2, Padded(Hex("6a cc 01")), Padded(Hex("6a cc 01"))},
      {"fw-load", 1, Padded(Hex("66 cc 01")), Padded(Hex("66 cc 01"))},
      {"fw-version", 2, Padded(Hex("67 cc 01")), Padded(Hex("67 cc 01"))},
      {"file-transfer", 2, Padded(Hex("6c cc 01")), Padded(Hex("6c cc 01"))},
      {"uniconnect", 1, Padded(Hex("cc 01")), Padded(Hex("00 cc 01"))},
      {"loopback", 1, Padded(Hex("00 cc 01")), Padded(Hex("cc 01"), 512)},
  };
  for (const auto& [name, productId, overHid, overBulk] : cases) {
    Rig rig(productId, name);
    const PacketPtr packet = WithFrame(Hex("cc 01"));
    EXPECT_TRUE(rig.hid.Write(packet) && rig.bulk.Write(packet) && rig.hid.Write(packet));
    EXPECT_THAT(rig.device->Received(), ElementsAre(overHid, overBulk, overHid)) << name;
  }
}

TEST(UsbFacadesTest, HidRefusesAFrameThatWouldLoseMoreThanPadding) {
  const struct {
    const char* name;
    Bytes frame;
    std::uint16_t reportLength;
    bool sent;
  } cases[] = {
      {"config", Bytes(63, 1), 64, true},          {"config", Padded({1}, 64), 64, false},
      {"uniconnect", Bytes(64, 1), 64, true},      {"uniconnect", Padded({1}, 65), 64, false},
      {"fw-load", Padded(Bytes(63, 1)), 64, true}, {"fw-load", Bytes(64, 1), 64, false},
      {"config", Padded({1}, 64), 65, true},       {"uniconnect", Bytes(65, 1), 65, true},
      {"fw-load", Bytes(64, 1), 65, true},         {"config", Bytes(32, 1), 33, true},
      {"config", Bytes(33, 1), 33, false},         {"fw-load", Padded(Bytes(32, 1)), 33, true},
  };
  for (const auto& [name, frame, reportLength, sent] : cases) {
    Rig rig(2, name, reportLength);
    EXPECT_EQ(rig.hid.Write(WithFrame(frame)), sent) << name << " of " << frame.size() << " in " << reportLength;
    const std::vector<Bytes> received = rig.device->Received();
    ASSERT_EQ(received.size(), sent ? 1U : 0U);
    if (sent) {
      EXPECT_EQ(received[0].size(), reportLength);
    }
  }
}

TEST(UsbFacadesTest, BulkCutsNothing) {
  Rig rig(2, "file-transfer");
  EXPECT_TRUE(rig.bulk.Write(WithFrame(Bytes(511, 0x6C))));
  EXPECT_FALSE(rig.bulk.Write(WithFrame(Bytes(512, 1))));
  EXPECT_THAT(rig.device->Received(), ElementsAre(Bytes(512, 0x6C)));
}

TEST(UsbFacadesTest, ReadTheReportAndMakeThePacketThatTheNameSelects) {
  const struct {
    const char* name;
    std::uint8_t reportId;
    bool (*overHid)(const PacketPtr&);  // Null where the name is not served.
    bool (*overBulk)(const PacketPtr&);
  } cases[] = {
      {"config", 0x6A, Is<configuration::Packet>, Is<configuration::Packet>},
      {"fw-load", 0x68, Is<firmware_load::ReplyPacket>, Is<firmware_load::ReplyPacket>},
      {"fw-version", 0x67, Is<firmware_version::Packet>, Is<firmware_version::Packet>},
      {"file-transfer", 0x6C, Is<file_transfer::Packet>, Is<file_transfer::Packet>},
      {"uniconnect", 0xCC, Is<uni_connect::Packet>, nullptr},
      {"loopback", 0, nullptr, Is<firmware_load::ReplyPacket>},
      {"cntrl", 0, nullptr, nullptr},
  };
  for (const auto& [name, reportId, overHid, overBulk] : cases) {
    SCOPED_TRACE(name);
    Rig rig(2, name);
    for (const auto& [facade, isExpected] :
         {std::pair<Facade*, decltype(overHid)>(&rig.hid, overHid), {&rig.bulk, overBulk}}) {
      if (isExpected != nullptr) {
        EXPECT_TRUE(isExpected(facade->Read()));
      } else {
        EXPECT_THROW(facade->Read(), int);
      }
    }
    EXPECT_EQ(rig.device->Asked().front(), reportId);
  }
}

TEST(UsbFacadesTest, HidTracesTheRequestWithoutItsPadding) {
  Rig rig(1, "config");
  const test::TraceCapture trace;
  rig.device->Queue({0x6A, 9});
  rig.hid.Write(WithFrame({7}));
  rig.hid.Read();
  EXPECT_TRUE(trace.Contains("Cmd: Buf:6a 00 07 \n"));
  EXPECT_TRUE(trace.Contains("Reply: Buf:6a 09 00 "));
}

TEST(UsbFacadesTest, ACollectionWithLongerReportsCarriesTheSamePackets) {
  for (const std::uint16_t length : {64, 65}) {
    SCOPED_TRACE(length);
    test::FakeUsbTree usb;
    const auto bar = std::make_shared<test::FakeAudioBar>(test::AudioBarModel{.productId = 4});
    test::FakeUsbDevice device = bar->UsbDevice();
    for (test::FakeHid& collection : device.hid) {
      collection.reportLength = length;
    }
    Hid facade(GetHidChannelList(usb.Plug(std::move(device))).at(0));
    facade.SetName("uniconnect");

    const auto request =
        std::make_shared<uni_connect::Packet>(uni_connect::Header{.sequence = 3}, Message{20, 7, GetSet::Set, {9}});
    ASSERT_TRUE(facade.Write(request));
    EXPECT_EQ(request->ParseReply(facade.Read()).value, Bytes{9});
    EXPECT_EQ(bar->Reports().back().size(), length);
  }
}

TEST(UsbFacadesTest, UsersOfTheUcpCollectionEachGetTheirOwnReplies) {
  test::FakeUsbTree usb;
  const auto bar = std::make_shared<test::FakeAudioBar>(test::AudioBarModel{.productId = 4});
  const auto channel = GetHidChannelList(usb.Plug(bar->UsbDevice())).at(0);

  const auto user = [&](std::uint8_t number) {
    Hid facade(channel);
    facade.SetName("uniconnect");
    const auto request = std::make_shared<uni_connect::Packet>(uni_connect::Header{.sequence = number},
                                                               Message{20, number, GetSet::Set, {number}});
    for (int round = 0; round < 50; ++round) {
      const ExchangeLock lock(facade);
      facade.Write(request);
      std::this_thread::yield();
      ASSERT_EQ(request->ParseReply(facade.Read()).value, Bytes{number});
    }
  };
  const std::jthread users[] = {std::jthread(user, 1), std::jthread(user, 2), std::jthread(user, 3)};
}

}  // namespace
}  // namespace zelmar::protocol::channel
