#include <gmock/gmock.h>

#include "BuildSettings.h"
#include "Device/BuiltInCommands.h"
#include "Device/File/TransferAgent.h"
#include "Device/File/UcpCommands.h"
#include "Utilities/Format.h"
#include "support/Channels/ScriptedChannel.h"
#include "support/Hex.h"
#include "support/Pattern.h"
#include "support/Peers/FakeBlockReceiver.h"

namespace zelmar::device::file {
namespace {

using command::ResponsePtr;
using network::transport::ChannelType;
using test::BlockRequest;
using test::Hex;
using test::Pattern;
using testing::ElementsAre;
using utilities::Bytes;
using utilities::Share;
using Frames = test::FakeBlockReceiver::Frames;
using enum BlockRequest::Opcode;

const UcpFile Package{.id = ucp_file::ZfwupFwpk};
constexpr std::size_t MiB = 1 << 20;

// A frame in which "KEY" stands for a stream key.
Bytes Frame(std::string text, unsigned key = settings::StreamKey3) {
  return Hex(text.replace(text.find("KEY"), 3, utilities::Format("%04x", key)));
}

class BlockTransfer : public testing::Test {
 protected:
  BlockTransfer() { Connect(ChannelType::UdpSocket, 1472); }

  // Its sticky errors are 3 in receiving and 0 in transmitting.
  void Connect(ChannelType type, std::uint32_t writeSize, ProductType product = ProductType::VexaHub,
               bool chip1 = false) {
    firmware_ = std::make_shared<firmware::Firmware>(
        firmware::Firmware{.productType = product, .version = {2, 0, 0}, .chip1 = chip1});
    channel_ = std::make_shared<test::ScriptedChannel>("uniconnect", type, writeSize);
    channel_->Answer([this, writeSize](const Bytes& frame) {
      EXPECT_LE(frame.size(), writeSize);
      if (const auto query = test::DecodeRequest(frame)) {
        const std::uint8_t group = query->payload.at(0);
        return Frames{
            test::ValueReply(*query, {group, query->payload.at(1), group == 0 ? std::uint8_t{3} : std::uint8_t{0}})};
      }
      return receiver_.Answer(frame).value();
    });
    agent_.SetFirmware(firmware_);
    agent_.AddChannel("udp-ucp", channel_);
  }

  // The device answers the size query with `size`, and then hands out the chunks.
  ResponsePtr ReadNamed(const Bytes& size, std::vector<Bytes> chunks) {
    receiver_.OnRequest([&, next = std::make_shared<std::size_t>()](const BlockRequest& request) {
      const bool isQuery = request.opcode == Exec && !request.data.empty();
      const Bytes data = isQuery ? size : request.opcode == Xfer ? chunks.at((*next)++) : Bytes{};
      return request.wantsReply ? Frames{BlockReply(request, data)} : Frames{};
    });
    return agent_.ReadFileUcp({.name = "log"});
  }

  std::vector<BlockRequest::Opcode> Opcodes() const {
    std::vector<BlockRequest::Opcode> opcodes;
    for (const BlockRequest& request : receiver_.Requests()) {
      opcodes.push_back(request.opcode);
    }
    return opcodes;
  }

  test::FakeBlockReceiver receiver_;
  std::shared_ptr<test::ScriptedChannel> channel_;
  TransferAgent::FirmwarePtr firmware_;
  TransferAgent agent_{BuiltInCommands(), nullptr};
};

TEST_F(BlockTransfer, SendsTheRequestsOfASmallWrite) {
  std::vector<int> progress;
  const TransferWatcher watcher{.onProgress = [&](std::uint8_t percent) { progress.push_back(percent); }};
  const ResponsePtr response =
      agent_.WriteFileUcp(Package, Share(Hex("a1 b2 c3")), {.preAbort = true, .watcher = watcher});
  EXPECT_EQ(response->message, "Success");
  EXPECT_THAT(progress, ElementsAre(100));
  EXPECT_THAT(channel_->Requests(),
              ElementsAre(Frame("cc 00 02 00 02 09  66 c1 00 KEY 0010 0004"),
                          Frame("cc 00 03 00 02 19  6a fb 04 KEY 0001 8000 00160500 00000003 0010 008e 03000000"),
                          Frame("cc 00 04 00 02 0c  68 83 03 KEY 0001 7f05 a1b2c3"),
                          Frame("cc 00 05 00 02 09  6c 83 00 KEY 0001 0094")));

  EXPECT_TRUE(agent_.WriteFileUcp(Package, Share({1}))->Ok());
  EXPECT_EQ(receiver_.Requests().back().fields.at(0x02), 2U);
  EXPECT_EQ(receiver_.Requests().back().sequence, 8);
}

TEST_F(BlockTransfer, OpensEachFurtherBlockAndFrame) {
  EXPECT_TRUE(agent_.WriteFileUcp(Package, Share(Pattern(MiB + 1)))->Ok());
  std::vector<Bytes> sections;
  for (const Bytes& frame : channel_->Requests()) {
    EXPECT_GE(frame.at(2), 2);
    if (test::DecodeBlockRequest(frame)->opcode != Xfer) {
      sections.emplace_back(frame.begin() + 6, frame.end());
    }
  }
  EXPECT_THAT(sections, ElementsAre(Frame("6a fb 04 KEY 0001 8000 00160500 00100000 0010 008e 01001000"),
                                    Frame("6a 87 00 KEY 0001 0001 0084"), Frame("6a 87 00 KEY 0001 0002 0084"),
                                    Frame("6a 87 00 KEY 0001 0003 0084"), Frame("6c 83 00 KEY 0001 0084"),
                                    Frame("6a cb 02 KEY 0001 8000 0010 0084 0100"), Frame("6c 83 00 KEY 0001 0094")));
}

TEST_F(BlockTransfer, AFileArrivesWholeOnEveryKindOfLink) {
  const struct {
    ChannelType type;
    std::uint32_t writeSize;
    bool routed;
    std::size_t fileSize;
    std::size_t chunkSize;
  } cases[] = {{ChannelType::UdpSocket, 1472, false, 3 * MiB / 2, 1024},
               {ChannelType::UdpSocket, 1472, true, MiB, 1024},
               {ChannelType::Hid, 64, false, 3 * MiB / 2, 48},
               {ChannelType::Hid, 64, true, 1001, 40}};
  for (const auto& link : cases) {
    Connect(link.type, link.writeSize, ProductType::VexaHub, link.routed);
    const auto contents = Share(Pattern(link.fileSize));
    EXPECT_TRUE(agent_.WriteFileUcp(Package, contents)->Ok());
    EXPECT_TRUE(receiver_.Get(0x0500) == *contents);
    const BlockRequest firstChunk = test::DecodeBlockRequest(channel_->Requests().at(1)).value();
    EXPECT_EQ(firstChunk.data.size(), link.chunkSize);
    EXPECT_EQ(firstChunk.route.empty(), !link.routed);
  }
}

TEST_F(BlockTransfer, ANamedFileOnTheOtherChipIsRoutedAndCarriesItsName) {
  EXPECT_TRUE(agent_.WriteFileUcp({.name = "ab", .chip1 = true}, Share({9}))->Ok());
  EXPECT_EQ(channel_->Requests().at(0),
            Frame("cc 00 02 00 06 1c  6a eb 07 KEY 0001 8000 00000001 0020 00ce 01000000 02 6162  14 13 00 00"));
}

TEST_F(BlockTransfer, DataInTheRepliesLeavesTheCallersBufferAlone) {
  receiver_.OnRequest([](const BlockRequest& request) { return Frames{BlockReply(request, {1, 2})}; });
  const auto contents = Share(Pattern(2000));
  EXPECT_TRUE(agent_.WriteFileUcp(Package, contents)->Ok());
  EXPECT_EQ(*contents, Pattern(2000));
}

TEST_F(BlockTransfer, ARefusalCarriesTheStickyErrorsAndAborts) {
  receiver_.OnRequest([](const BlockRequest& request) {
    return request.opcode == Xfer ? std::optional(Frames{BlockRefusal(request)}) : std::nullopt;
  });
  const ResponsePtr response = agent_.WriteFileUcp(Package, Share(Pattern(5000)));
  EXPECT_EQ(response->code, 474);
  EXPECT_EQ(response->detail, "Block transfer NAK reply.rx sticky err: 3  tx sticky err: 0");
  EXPECT_THAT(Opcodes(), ElementsAre(Init, Xfer, Abort));
}

TEST_F(BlockTransfer, ARequestGoesOutOnceAndIsAwaitedFiveTimes) {
  receiver_.OnRequest([](const BlockRequest& request) {
    BlockRequest stale = request;
    stale.sequence = 1;
    Frames frames(request.opcode == Init ? 4 : 0, BlockReply(stale));
    if (request.opcode == Init) {
      frames.push_back(BlockReply(request));
    }
    return frames;
  });
  EXPECT_EQ(agent_.WriteFileUcp(Package, Share({1}))->status, "ErrorVoidReply");
  EXPECT_THAT(Opcodes(), ElementsAre(Init, Xfer, Abort));
  EXPECT_EQ(channel_->ReadCount(), 5 + 5 + 2);
}

TEST_F(BlockTransfer, ACancelIsHonouredAtAnyPointAndEndsThatTransferOnly) {
  const std::vector<BlockRequest::Opcode> whole{Abort, Init, Xfer, Xfer, Exec};
  std::vector<BlockRequest::Opcode> expected;
  for (std::size_t sent = 0; sent < whole.size(); ++sent) {
    const std::size_t limit = expected.size() + sent;
    const TransferWatcher watcher{.isCanceled = [&] { return receiver_.Requests().size() >= limit; }};
    EXPECT_EQ(agent_.WriteFileUcp(Package, Share(Pattern(2000)), {.preAbort = true, .watcher = watcher})->code, 477);
    expected.insert(expected.end(), whole.begin(), whole.begin() + sent);
    expected.push_back(Abort);
    EXPECT_EQ(Opcodes(), expected);
  }
  EXPECT_FALSE(receiver_.Get(0x0500));
  EXPECT_TRUE(agent_.WriteFileUcp(Package, Share({1}))->Ok());
}

TEST_F(BlockTransfer, ShutdownAbortsTheTransfer) {
  const TransferWatcher watcher{.onProgress = [this](std::uint8_t) { agent_.Shutdown(); }};
  EXPECT_EQ(agent_.WriteFileUcp(Package, Share(Pattern(9000)), {.watcher = watcher})->code, 477);
  EXPECT_THAT(Opcodes(), ElementsAre(Init, Xfer, Xfer, Abort));
}

TEST_F(BlockTransfer, WhatCannotTravelSendsNothing) {
  EXPECT_EQ(agent_.WriteFileUcp(Package, nullptr)->status, "ErrorUnknownArgument");
  EXPECT_EQ(agent_.WriteFileUcp(Package, Share({}))->status, "ErrorUCPBTInvalidBufferSize");
  EXPECT_EQ(agent_.WriteFileUcp({.id = 0x0200}, Share({1}))->status, "ErrorUCPBTInvalidArgument");
  EXPECT_EQ(agent_.ReadFileUcp(Package)->status, "ErrorUCPBTInvalidArgument");
  EXPECT_EQ(agent_.ReadFileUcp({.name = ""})->status, "ErrorUCPBTInvalidArgument");
  Connect(ChannelType::Hid, 16);
  EXPECT_EQ(agent_.WriteFileUcp(Package, Share({1}))->status, "ErrorPacketSize");
  Connect(ChannelType::Hid, 64, ProductType::VexaBar);
  EXPECT_EQ(agent_.WriteFileUcp({.name = "a", .chip1 = true}, Share({1}))->status, "ErrorUnsupportedCommand");
  agent_.SetChannels({});
  EXPECT_EQ(agent_.WriteFileUcp(Package, Share({1}))->status, "ErrorUCPChannelNotFound");
  EXPECT_THAT(Opcodes(), ElementsAre());
}

TEST_F(BlockTransfer, AFaultyChannelGivesAResponseAndIsLeftUnlocked) {
  channel_->ThrowOn(test::ScriptedChannel::Step::Read, std::make_exception_ptr(42));
  const ResponsePtr response = agent_.WriteFileUcp(Package, Share({1}));
  EXPECT_EQ(response->status, "ErrorUnknown");
  EXPECT_EQ(response->detail, "rx sticky err: 255  tx sticky err: 255");
  EXPECT_FALSE(channel_->IsLocked());

  channel_->RefuseWrites();
  EXPECT_EQ(agent_.WriteFileUcp(Package, Share({1}), {.preAbort = true})->status, "ErrorWrite");
}

TEST_F(BlockTransfer, ANamedFileIsReadToTheSizeThatTheDeviceGives) {
  const ResponsePtr response = ReadNamed({3, 0, 0, 0}, {{}, {}, {}, {}, {1, 2}, {}, {3}});
  ASSERT_TRUE(response->Ok());
  EXPECT_EQ(*response->data, (Bytes{1, 2, 3}));
  const std::vector<Bytes> requests = channel_->Requests();
  EXPECT_EQ(requests.at(0), Frame("cc 00 02 00 02 0b  6d 41 04 KEY 001a 03 6c6f67"));
  EXPECT_EQ(requests.at(1),
            Frame("cc 00 02 00 02 1d  6b fb 08 KEY 0001 8000 0001ffff 00000003 0010 00ce 03000000 03 6c6f67"));
}

TEST_F(BlockTransfer, AReadEndsOnRepliesThatMakeNoSense) {
  EXPECT_EQ(ReadNamed({3, 0, 0}, {})->status, "ErrorUCPBTInvalidArgument");
  EXPECT_EQ(ReadNamed({0xFF, 0xFF, 0xFF, 0xFF}, {})->status, "ErrorUCPBTInvalidArgument");
  EXPECT_EQ(ReadNamed({1, 0, 0xF0, 0xFF}, {})->status, "ErrorUCPBTInvalidBufferSize");
  EXPECT_EQ(ReadNamed({3, 0, 0, 0}, {{1, 2}, {3, 4}})->status, "ErrorUCPInvalidBTReply");
  EXPECT_EQ(ReadNamed({3, 0, 0, 0}, std::vector<Bytes>(5))->status, "ErrorVoidReply");
  EXPECT_EQ(Opcodes().back(), Abort);
}

TEST_F(BlockTransfer, AShortFileTravelsInOneRequest) {
  receiver_.OnRequest([](const BlockRequest& request) { return Frames{BlockReply(request)}; });
  const command::CommandArgs args{
      .firmware = firmware_,
      .channel = channel_,
      .sequence = 7,
      .parameters = ShortWrite{.opcode = protocol::uni_connect::BlockTransferOpcode{0x0123}, .data = {4, 5}}};
  EXPECT_TRUE(BuiltInCommands().Create("write_file_short", args)->Execute()->Ok());
  EXPECT_THAT(channel_->Requests(),
              ElementsAre(Frame("cc 00 07 00 02 0f  0c e1 02 KEY 00000002 0123 0006 0405", settings::StreamKey0)));
}

}  // namespace
}  // namespace zelmar::device::file
