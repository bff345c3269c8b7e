/*
 * Checks how a channel's name decides its report ids, the shape of its replies and its protocol.
 * The first tests call the framing functions with bare names and reports; the later ones go
 * through a scripted channel, which plays the device by answering requests.
 */
#include "Protocol/Channel/Framing.h"

#include <gtest/gtest.h>

#include "Protocol/Packet/ConfigurationPacket.h"
#include "Protocol/Packet/FileTransferPacket.h"
#include "Protocol/Packet/FirmwareLoadPacket.h"
#include "Protocol/Packet/FirmwareVersionPacket.h"
#include "Protocol/Packet/UniConnectPacket.h"
#include "support/Channels/ScriptedChannel.h"

namespace zelmar::protocol::channel {
namespace {

using utilities::Bytes;

template <typename Family>
Family ReplyOn(std::string_view name, Bytes report) {
  // A reply of another family makes the cast throw std::bad_cast, which fails the test. The result
  // is a copy, so it outlives the reply.
  return dynamic_cast<const Family&>(*MakeReply(RoleOf(name), report));
}

TEST(Framing, TakesReportIdsFromTheFirstKnownTextInTheName) {
  // uniconnect-config has two known texts in it and goes by config. fw-load is the one case here
  // where the two ids differ.
  const std::tuple<const char*, int, int> cases[] = {
      {"hid-config", 0x6A, 0x6A}, {"uniconnect-config", 0x6A, 0x6A}, {"fw-load", 0x68, 0x66},
      {"fw-version", 0x67, 0x67}, {"file-transfer", 0x6C, 0x6C},     {"uniconnect", 0xCC, 0xCC},
      {"fw-file", 0, 0},
  };
  for (const auto& [name, read, write] : cases) {
    EXPECT_EQ(ReportIdsOf(RoleOf(name)).read, read) << name;
    EXPECT_EQ(ReportIdsOf(RoleOf(name)).write, write) << name;
  }
}

TEST(Framing, DropsTheReportIdOnlyWhereTheFrameFollowsIt) {
  const Bytes report{1, 2};
  EXPECT_EQ(ReplyOn<configuration::Packet>("config", report).frame, Bytes{2});
  EXPECT_EQ(ReplyOn<file_transfer::Packet>("file-transfer", report).frame, Bytes{2});
  EXPECT_EQ(ReplyOn<firmware_load::ReplyPacket>("fw-load", report).frame, report);
  EXPECT_EQ(ReplyOn<firmware_version::Packet>("fw-version", report).bytes, report);
  EXPECT_EQ(ReplyOn<uni_connect::Packet>("uniconnect", report).frame, report);
  EXPECT_TRUE(MakeReply(Role::Config, {})->IsVoid());
  // A role that has no reply format ends in a thrown int.
  EXPECT_THROW(MakeReply(RoleOf("cntrl"), report), int);
}

TEST(ChannelFacade, ExchangesInTheProtocolOfItsLatestName) {
  const Message set{.category = 4, .function = 1, .getSet = GetSet::Set, .payload = {42}};
  const std::pair<const char*, PacketPtr> cases[] = {
      {names::Config, std::make_shared<configuration::Packet>(configuration::Header{1, 5, 1, 2}, set)},
      {names::UniConnect, std::make_shared<uni_connect::Packet>(uni_connect::Header{.sequence = 2}, set,
                                                                uni_connect::Delivery{.wrapTarget = 3})},
  };
  test::ScriptedChannel channel;
  // Sends back the payload of each request, so 42 must come out of both protocols.
  channel.AnswerValues([](const test::WireRequest& request) { return request.payload; });

  for (const auto& [name, request] : cases) {
    channel.SetName(name);
    ASSERT_TRUE(channel.Write(request));
    EXPECT_EQ(request->ParseReply(channel.Read()).value, set.payload) << name;
    // The one answer has been read by now, so the second read gives an empty reply.
    EXPECT_EQ(request->ParseReply(channel.Read()).statusName, "ErrorVoidReply") << name;
  }
}

TEST(ChannelFacade, IsUnlockedWhenAnExchangeThrows) {
  test::ScriptedChannel channel(names::Headset);
  const auto exchange = [&] {
    const ExchangeLock lock(channel);
    EXPECT_TRUE(channel.IsLocked());
    // On a channel of this name the read throws, and the lock must be released as the exception
    // leaves.
    channel.Read();
  };
  EXPECT_THROW(exchange(), int);
  EXPECT_FALSE(channel.IsLocked());
}

}  // namespace
}  // namespace zelmar::protocol::channel
