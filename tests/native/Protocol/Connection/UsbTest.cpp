/*
 * Plugs fake devices into a fake USB tree and checks what a facade makes of each: which transport
 * serves which channel key, which product and firmware build it reports, and whether requests get
 * through. The fixture plugs the described device in, keeps the id that the tree gives it and
 * builds the facade from that id and the vendor and product numbers. The same id later unplugs the
 * device to show how an open channel behaves when it is gone.
 */
#include "Protocol/Connection/Usb.h"

#include <gmock/gmock.h>

#include <set>

#include "Protocol/Packet/ConfigurationPacket.h"
#include "Protocol/Packet/UniConnectPacket.h"
#include "support/Hex.h"
#include "support/Padded.h"
#include "support/Peers/FakeAudioBar.h"
#include "support/Peers/FakeCamera.h"
#include "support/Usb/FakeUsbTree.h"

namespace zelmar::protocol::connection {
namespace {

using device::ProductType;
using device::firmware::BuildType;
using test::Hex;
using testing::ElementsAre;
using utilities::Bytes;

class UsbTest : public testing::Test {
 protected:
  // Overwrites the id on each call, so it names the device plugged in last. Earlier devices are
  // not unplugged here.
  std::shared_ptr<Facade> Connect(const test::FakeUsbDevice& device) {
    id = usb.Plug(device);
    const network::physical::UsbProductId product{device.vendorId, device.productId};
    return MakeFacade(std::make_shared<network::physical::UsbConnection>(id, product));
  }

  test::FakeUsbTree usb;
  platform::Guid id;
};

TEST_F(UsbTest, GivesEveryKeyAFacadeOfItsOwnOverTheRightTransport) {
  const auto facade = Connect({.productId = 3,
                               .hid = {{0xFF00}, {0x000B}, {0x000C}, {0xFFA0}, {0xFFA2}, {0xFFCC}},
                               .winUsb = test::FakeWinUsb{}});
  const auto transports = facade->GetConnection()->GetCachedChannels();

  std::map<std::string, std::ptrdiff_t> transportOfKey;
  std::set<std::shared_ptr<channel::Facade>> distinct;
  for (const auto& [key, channel] : facade->GetChannels()) {
    // Turns the transport into its position in the connection's list. One that is missing from the
    // list would give the list's size, which is no expected position.
    transportOfKey[key] = std::ranges::find(transports, channel->GetTransport()) - transports.begin();
    distinct.insert(channel);
  }

  // Positions follow the order in which the device above lists its collections, with WinUSB last.
  // Position 0, the 0xFF00 collection, serves no key, while 0xFFA0 at position 3 serves all three
  // firmware keys.
  const std::map<std::string, std::ptrdiff_t> expected{{"headset", 1},    {"cntrl", 2},        {"fw-load", 3},
                                                       {"fw-version", 3}, {"fw-file", 3},      {"config", 4},
                                                       {"uniconnect", 5}, {"bulk-transfer", 6}};
  EXPECT_EQ(transportOfKey, expected);
  // Sharing a transport must not mean sharing a facade: the three firmware keys still count as
  // three among the eight.
  EXPECT_EQ(distinct.size(), expected.size());
}

TEST_F(UsbTest, LeavesTheCollectionsOfOtherVendorsAlone) {
  // The 0xFFA2 collection carries the config key in the test above, and product 2 is a Qorb5 under
  // the default vendor. With another vendor number neither holds, and WinUSB adds no key either.
  const auto facade = Connect({.vendorId = 0x1234, .productId = 2, .hid = {{0xFFA2}}, .winUsb = test::FakeWinUsb{}});
  EXPECT_THAT(facade->GetChannels(), ElementsAre());
  EXPECT_EQ(facade->GetProductType(), ProductType::GenericUvc);
}

TEST_F(UsbTest, GivesACameraTheConfigurationChannelAndOursTheFirmwareChannelsToo) {
  const auto cameraKeys = [this](std::uint16_t vendorId, std::uint16_t productId) {
    test::FakeUsbDevice device =
        std::make_shared<test::FakeCamera>(test::FakeCameraOptions{vendorId, productId})->UsbDevice();
    // These collections can carry the config and firmware keys as well, so only keys that ended up
    // on the Uvc transport are collected below.
    device.hid = {{0xFFA0}, {0xFFA2}};
    std::vector<std::string> keys;
    for (const auto& [key, channel] : Connect(device)->GetChannels()) {
      if (channel->GetTransportType() == network::transport::ChannelType::Uvc) {
        keys.push_back(key);
      }
    }
    return keys;
  };
  EXPECT_THAT(cameraKeys(0x4C87, 0x11), ElementsAre("config", "fw-file", "fw-load", "fw-version"));
  // The vendor alone is not enough for the firmware keys: product 0x03 gets just the configuration
  // channel, like a camera of another vendor.
  EXPECT_THAT(cameraKeys(0x4C87, 0x03), ElementsAre("config"));
  EXPECT_THAT(cameraKeys(0x1234, 0x11), ElementsAre("config"));
}

TEST_F(UsbTest, TellsTheProductAndManufacturingFirmwareFromTheProductId) {
  // The top bit marks manufacturing firmware, so 0x8002 is product 2 with such a build. It is not
  // accepted with every product: 0x8001 is unknown although 0x0001 is known. The other bits are
  // not masked away, so 0x0104 is not taken for 0x0004. Rows without a build expect an unknown
  // one.
  const struct {
    std::uint16_t productId;
    ProductType type;
    BuildType build = BuildType::Unknown;
  } cases[] = {
      {0x0001, ProductType::Qorb7},   {0x0002, ProductType::Qorb5},
      {0x0003, ProductType::Qorb9},   {0x0004, ProductType::VexaHub},
      {0x0011, ProductType::Visk8},   {0x8002, ProductType::Qorb5, BuildType::Manufacturing},
      {0x0104, ProductType::Unknown}, {0x8003, ProductType::Qorb9, BuildType::Manufacturing},
      {0x8001, ProductType::Unknown}, {0x8004, ProductType::VexaHub, BuildType::Manufacturing},
  };
  for (const auto& [productId, type, build] : cases) {
    const auto facade = Connect({.productId = productId});
    EXPECT_EQ(facade->GetProductType(), type) << productId;
    EXPECT_EQ(facade->GetFirmwareBuildType(), build) << productId;
  }
}

TEST_F(UsbTest, CarriesARequestToAnAudioBarUntilItFallsSilentOrLeaves) {
  const Message get{4, 1, GetSet::Get};
  const auto classic = std::make_shared<configuration::Packet>(configuration::Header{1, 2, 1, 4}, get);
  const auto ucp = std::make_shared<uni_connect::Packet>(uni_connect::Header{.sequence = 2}, get);
  // Both packet kinds wrap the same message, so one stored value answers all the rows. The
  // configuration packet depends on the product: product 1 sends an extra 00 after the leading 6a,
  // product 2 does not.
  const struct {
    std::uint16_t productId;
    const char* key;
    PacketPtr request;
    Bytes report;
  } cases[] = {
      {1, "config", classic, Hex("6a 00 0102010405 7b8b 04013f 8171")},
      {2, "config", classic, Hex("6a 0102010405 7b8b 04013f 8171")},
      {3, "uniconnect", ucp, Hex("cc 00 02 00 01 05 01 50 00 04 01")},
  };
  for (const auto& [productId, key, request, report] : cases) {
    SCOPED_TRACE(productId);
    const auto bar = std::make_shared<test::FakeAudioBar>(test::AudioBarModel{.productId = productId, .ucp = true});
    bar->SetValue(4, 1, {7, 8});
    const auto channel = Connect(bar->UsbDevice())->FindChannel(key);
    channel->SetName(key);

    ASSERT_TRUE(channel->Write(request));
    EXPECT_EQ(request->ParseReply(channel->Read()).value, (Bytes{7, 8}));
    // Checked before the later writes, which would add further reports.
    EXPECT_THAT(bar->Reports(), ElementsAre(test::Padded(report)));

    bar->SetSilent(true);
    EXPECT_TRUE(channel->Write(request));
    // A silent bar still accepts the write, so the failure appears only in the reply, and it is
    // marked as worth retrying.
    const ReplyResult silence = request->ParseReply(channel->Read());
    EXPECT_FALSE(silence.ok);
    EXPECT_TRUE(silence.retry);

    bar->SetSilent(false);
    EXPECT_TRUE(channel->Write(request));
    // The bar goes after the request has been accepted. The loss shows first in the read and then
    // in the next write, which is refused.
    usb.Unplug(id);
    EXPECT_FALSE(request->ParseReply(channel->Read()).ok);
    EXPECT_FALSE(channel->Write(request));
  }
}

}  // namespace
}  // namespace zelmar::protocol::connection
