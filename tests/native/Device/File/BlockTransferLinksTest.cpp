// Block transfer through the real channels, to a hub on the network and to one on USB.

#include <chrono>
#include <sstream>
#include <thread>

#include <gmock/gmock.h>

#include "Device/BuiltInCommands.h"
#include "Device/File/FileAccess.h"
#include "Network/Physical/UDPSocketConnectionMonitor.h"
#include "Protocol/Connection/Usb.h"
#include "native/Device/DeviceParts.h"
#include "support/Pattern.h"
#include "support/Peers/FakeAudioBar.h"
#include "support/Peers/FakeBlockReceiver.h"
#include "support/Peers/FakeVexaHub.h"
#include "support/Services/ShortenedClock.h"
#include "support/Usb/FakeUsbTree.h"

namespace zelmar::device::file {
namespace {

using command::ResponsePtr;
using network::physical::ConnectionType;
using protocol::connection::MakeFacade;
using test::BlockRequest;
using utilities::Bytes;
using utilities::Share;
using Frames = test::FakeBlockReceiver::Frames;

// 3 in receiving and 4 in transmitting.
Bytes StickyErrors(const test::WireRequest& request) {
  const std::uint8_t group = request.payload.at(0);
  return test::ValueReply(request, {group, request.payload.at(1), static_cast<std::uint8_t>(3 + group)});
}

class BlockTransferLinks : public testing::TestWithParam<ConnectionType> {
 protected:
  BlockTransferLinks() {
    parts_.state.SetFirmware({.productType = ProductType::VexaHub, .version = {2, 0, 0}});
    parts_.connections.Add(IsUsb() ? ConnectByUsb() : ConnectByNetwork());
    parts_.session.ConfigureAgent(*parts_.state.GetFirmware(), parts_.connections);
    files_.OnStart(false);
  }

  static bool IsUsb() { return GetParam() == ConnectionType::Usb; }

  ConnectionFacadePtr ConnectByUsb() {
    const auto hub = std::make_shared<test::FakeAudioBar>(test::AudioBarModel{.productId = 4});
    hub->Attach(test::FakeAudioBar::Port::BlockTransfer, receiver_);
    hub->OnRequest(5, 0, StickyErrors);
    const test::FakeUsbDevice device = hub->UsbDevice();
    return MakeFacade(std::make_shared<network::physical::UsbConnection>(
        usb_.Plug(device), network::physical::UsbProductId{device.vendorId, device.productId}));
  }

  ConnectionFacadePtr ConnectByNetwork() {
    hub_.Intercept([this](utilities::ByteView datagram) { return receiver_->Answer(datagram); });
    hub_.Handle(5, 0, [](const test::WireRequest& request) { return Frames{StickyErrors(request)}; });
    EXPECT_TRUE(monitor_.Connect({hub_.Address(), std::to_string(test::FakeVexaHub::Port)}, log_));
    return MakeFacade(monitor_.RefreshConnections().at(0));
  }

  ResponsePtr Write(const utilities::SharedBytes& contents) {
    return files_.Agent().WriteFileUcp({.id = ucp_file::ZfwupFwpk}, contents);
  }

  const test::ScopedClockFactors patient_{{.timeout = 100}};
  const std::shared_ptr<test::FakeBlockReceiver> receiver_ = std::make_shared<test::FakeBlockReceiver>();
  test::FakeUsbTree usb_;
  test::FakeVexaHub hub_;
  std::ostringstream log_;
  network::physical::UDPSocketConnectionMonitor monitor_{{}, hub_.HostAddress()};

  test::DeviceParts parts_;
  FileAccess files_{BuiltInCommands(), parts_.state, parts_.update, parts_.connections, parts_.session};
};

TEST_P(BlockTransferLinks, AFileArrivesWholeWhilePropertiesShareTheLink) {
  const std::jthread reader([this](const std::stop_token& stop) {
    while (!stop.stop_requested()) {
      EXPECT_TRUE(parts_.session.Request("serial_number")->Ok());
      platform::Sleep(std::chrono::milliseconds(50));  // The link's lock is not fair.
    }
  });
  const auto contents = Share(test::Pattern(3 << 19));
  EXPECT_EQ(Write(contents)->status, "Success");
  EXPECT_TRUE(receiver_->Get(0x0500) == *contents);
  EXPECT_EQ(receiver_->Requests().at(1).data.size(), IsUsb() ? 48U : 1024U);
}

TEST_P(BlockTransferLinks, ARefusalCarriesTheStickyErrorsAndLeavesTheHubReadyForTheNextFile) {
  receiver_->OnRequest([](const BlockRequest& request) {
    return request.data == Bytes{1} ? std::optional(Frames{BlockRefusal(request)}) : std::nullopt;
  });
  const ResponsePtr response = Write(Share({1}));
  EXPECT_EQ(response->status, "ErrorUCPBTNAKReply");
  EXPECT_THAT(response->detail, testing::EndsWith("rx sticky err: 3  tx sticky err: 4"));
  EXPECT_TRUE(Write(Share({2}))->Ok());
}

TEST_P(BlockTransferLinks, ARestartNumbersTheNextTransferAfreshButNotTheRunningOne) {
  const TransferWatcher restart{.onProgress = [this](std::uint8_t) { files_.OnStart(false); }};
  EXPECT_TRUE(files_.Agent().WriteFileUcp({.id = ucp_file::ZfwupFwpk}, Share({1}), {.watcher = restart})->Ok());
  EXPECT_TRUE(Write(Share({2}))->Ok());
  EXPECT_TRUE(Write(Share({3}))->Ok());

  std::vector<int> sequences;
  std::vector<std::uint32_t> transferIds;
  for (const BlockRequest& request : receiver_->Requests()) {
    sequences.push_back(request.sequence);
    transferIds.push_back(request.fields.at(0x02));
  }
  EXPECT_THAT(sequences, testing::ElementsAre(2, 3, 4, 2, 3, 4, 5, 6, 7));
  EXPECT_THAT(transferIds, testing::ElementsAre(1, 1, 1, 1, 1, 1, 2, 2, 2));
}

INSTANTIATE_TEST_SUITE_P(, BlockTransferLinks, testing::Values(ConnectionType::Usb, ConnectionType::UdpSocket),
                         [](const auto& link) { return link.param == ConnectionType::Usb ? "Usb" : "Network"; });

}  // namespace
}  // namespace zelmar::device::file
