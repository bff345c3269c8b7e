#include "Protocol/Packet/UniConnectPacket.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "Protocol/Packet/CameraPacket.h"
#include "support/Hex.h"
#include "support/Peers/WireFrames.h"

namespace zelmar::protocol::uni_connect {
namespace {

using test::Hex;
using utilities::Bytes;

constexpr Header Second{.sequence = 2};
constexpr RoutingHeader ShortRoute{1, 1, 2, 2, false, 0, 0};

Packet Tagged(GetSet getSet = GetSet::Get, Bytes payload = {}, Delivery delivery = {}) {
  return Packet(Second, {.category = 4, .function = 1, .getSet = getSet, .payload = payload}, delivery);
}

Packet Block(BlockTransfer transfer) { return Packet(Second, transfer); }

Bytes Reply(std::uint8_t flags, std::string_view sections) { return test::UcpFrame(2, flags, Hex(sections)); }

ReplyResult Check(const Packet& request, Bytes reply) { return request.ParseReply(std::make_shared<Packet>(reply)); }

TEST(UniConnectPacket, WritesTaggedMessages) {
  EXPECT_EQ(Tagged().frame, Hex("cc 00 02 00 01 05 01 5000 04 01"));
  EXPECT_EQ(Tagged(GetSet::Set, {0, 0x2A}).frame, Hex("cc 00 02 00 01 07 01 1002 04 01 002a"));
  EXPECT_EQ(Tagged(GetSet::GetNoReply).frame.at(7), 0x40);
  EXPECT_EQ(Tagged(GetSet::SetNoReply).frame.at(7), 0x00);
  EXPECT_EQ(Tagged(GetSet::MetadataOnly).frame.at(7), 0x10);
  EXPECT_EQ(Tagged(GetSet::Get, {}, {.isReply = true}).frame.at(7), 0xA0);
  EXPECT_EQ(Tagged(GetSet::Get, {}, {.wrapTarget = 3}).frame, Hex("cc 00 02 00 01 0a 01 1005 09 09 03 0000 04 01"));
  EXPECT_EQ(Tagged(GetSet::SetNoReply, {7}, {.wrapTarget = 3}).frame,
            Hex("cc 00 02 00 01 0b 01 0006 09 09 03 0001 04 01 07"));
}

TEST(UniConnectPacket, WritesEachFormOfRoute) {
  const std::pair<RoutingHeader, const char*> cases[] = {
      {ShortRoute, "cc 00 02 00 05 09 01 5000 04 01 12 09 00 00"},
      {{1, 1, 2, 2, true, 0, 1}, "cc 00 02 00 05 0a 01 5000 04 01 92 09 00 00 00"},
      {{2, 3, 2, 4, false, 4, 1}, "cc 00 02 00 05 0b 01 5000 04 01 14 13 00 01 0401"},
      {{1, 3, 2, 4, true, 8, 0}, "cc 00 02 00 05 0c 01 5000 04 01 94 0b 00 10 01 0800"},
      {{0, 0, 2, 4, true, 8, 0}, "cc 00 02 00 01 05 01 5000 04 01"},
  };
  for (const auto& [route, frame] : cases) {
    EXPECT_EQ(Tagged(GetSet::Get, {}, {.route = route}).frame, Hex(frame));
  }
}

TEST(UniConnectPacket, RefusesAPayloadThatItsLengthCannotDescribe) {
  const Bytes longest = Tagged(GetSet::Set, Bytes(4095)).frame;
  EXPECT_EQ(Bytes(longest.begin(), longest.begin() + 12), Hex("cc 00 02 00 01 8420 01 1fff 04 01"));
  EXPECT_THROW(Tagged(GetSet::Set, Bytes(4096)), std::length_error);
  EXPECT_EQ(Tagged(GetSet::Set, Bytes(4090), {.wrapTarget = 1}).frame.size(), longest.size());
  EXPECT_THROW(Tagged(GetSet::Set, Bytes(4091), {.wrapTarget = 1}), std::length_error);
}

TEST(UniConnectPacket, WritesBlockTransfers) {
  EXPECT_EQ(Block({.opcode = BlockTransferOpcode::Exec, .selector = 1, .data = {1, 2, 3, 4}}).frame,
            Hex("cc 00 02 00 02 07 24 00 04 01020304"));
  EXPECT_EQ(Block({.opcode = BlockTransferOpcode{0x0106},
                   .selector = 3,
                   .direction = Direction::Read,
                   .replyExpected = true,
                   .fields = {.field01 = 0x8E, .field10 = 0x01020304, .field80 = 0},
                   .data = {9},
                   .route = ShortRoute})
                .frame,
            Hex("cc 00 02 00 06 10 6d 91 01 008e 01020304 0000 09 12090000"));
  EXPECT_EQ(Block({.replyExpected = true, .isReply = true, .nak = true}).frame.at(6), 0x98);
  EXPECT_EQ(Block({.isReply = true, .nak = true}).frame.at(6), 0x80);
}

TEST(UniConnectPacket, FindsTheValueAmongAllSectionsAndRejectsEveryTruncation) {
  const std::string message = "01 8002 07 07 002a ";  // Category and function need not be the request's.
  const std::string options(2 * (2 + 2 + 12 + 8 + 4 * 4), 'e');
  Bytes everything = Reply(0x4F, message + "00 21 01 aaaa bbbbbbbb cc  92 09 00 10 ff" + options + "85 01 02");
  everything.insert(everything.end(), {0xAB, 0xCD});

  for (Bytes frame : {Reply(0x01, message), Reply(0x0D, message + "12 09 00 01 0401 1f"), everything}) {
    SCOPED_TRACE(testing::PrintToString(frame));
    for (auto end = frame.begin(); end != frame.end(); ++end) {
      EXPECT_EQ(Check(Tagged(), Bytes(frame.begin(), end)).statusName,
                end - frame.begin() < 5 ? "ErrorVoidReply" : "ErrorParsingUCPReply");
    }
    EXPECT_TRUE(Check(Tagged(), frame).ok);
    frame.resize(frame.size() + 20);
    const ReplyResult result = Check(Tagged(), frame);
    EXPECT_TRUE(result.ok && !result.failed && !result.retry);
    EXPECT_EQ(result.protocol, ReplyProtocol::UniConnect);
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.value, Hex("002a"));
  }
}

TEST(UniConnectPacket, NamesTheFirstFaultOfAReply) {
  struct Case {
    Bytes reply;
    const char* statusName;
    const char* message;
    bool retry = false;
    int status = 0xFF;
  };
  const char* const invalid = "The device response is not a valid UCP packet.";
  const Case cases[] = {
      {Bytes(64), "ErrorVoidReply", "The device response timed out or returned a void buffer.", true},
      {Hex("cc 00 01 02 01 80808080 00"), "ErrorParsingUCPReply", invalid},
      {Reply(0x01, "01 8000 04 01 00"), "ErrorParsingUCPReply", invalid},
      {Reply(0x01, "01 8005 04 01 00"), "ErrorParsingUCPReply", invalid},
      {Reply(0x02, "80 10 00 010203"), "ErrorParsingUCPReply", invalid},
      {Hex("cc 0b 01 09 00 00"), "ErrorUnknownVersion", "Protocol version mismatch between host (0) and device (11)."},
      {Hex("cc 00 02 10 00 00"), "ErrorSequenceNumber", "Sequence mismatch between host (2) and device (16).", true},
      {Hex("cc 00 01 02 01 01 00 00"), "ErrorInvalidTaggedMessage", "Missing tagged message."},
      {Reply(0x01, "c2 8000 04 01 8000 04 01"), "ErrorInvalidTaggedMessage",
       "Multiple tagged messages reply - parsing not implemented!"},
      {Reply(0x01, "01 c000 04 01"), "", ""},
      {Reply(0x01, "01 c001 04 01 08"), "ErrorDeviceError",
       "The device returned the error code: 8 (ECATID - Error: invalid Category ID).", false, 8},
      {Reply(0x01, "01 c001 04 01 11"), "ErrorDeviceError", "The device returned the error code: 17.", false, 17},
      {Reply(0x01, "01 4001 04 01 08"), "ErrorDeviceError", "The device returned an invalid response."},
      {Reply(0x02, "90 00 00"), "ErrorUCPInvalidBTReply", "Not a valid block transfer reply."},
      {Reply(0x00, ""), "ErrorParsingUCPReply", "Parsing this type of response is not yet implemented."},
  };
  for (const Case& expected : cases) {
    SCOPED_TRACE(testing::PrintToString(expected.reply));
    const ReplyResult result = Check(Tagged(), expected.reply);
    EXPECT_TRUE(result.failed && !result.ok);
    EXPECT_EQ(result.statusName, expected.statusName);
    EXPECT_EQ(result.message, expected.message);
    EXPECT_EQ(result.retry, expected.retry);
    EXPECT_EQ(result.status, expected.status);
  }
}

TEST(UniConnectPacket, ReadsAgainAfterAMissingOrForeignReply) {
  for (const PacketPtr& reply : {PacketPtr(), PacketPtr(std::make_shared<camera::Packet>())}) {
    const ReplyResult result = Tagged().ParseReply(reply);
    EXPECT_EQ(result.statusName, "ErrorVoidReply");
    EXPECT_TRUE(result.retry);
    EXPECT_EQ(result.waitMs, 50U);
  }
}

// A routed reply carries the component's own sequence, so it is known by the message that it answers and by its token.
TEST(UniConnectPacket, ARoutedRequestPassesOverTheRepliesOfOthers) {
  constexpr RoutingHeader TokenRoute{1, 1, 2, 2, false, 4, 1};
  struct Case {
    Delivery delivery;
    std::uint8_t flags;
    const char* sections;
    bool answers;
  };
  const Case cases[] = {
      {{.route = ShortRoute}, 0x01, "01 8000 04 01", true},
      {{.route = ShortRoute}, 0x01, "01 8001 08 04 28", false},
      {{.route = TokenRoute}, 0x05, "01 8000 04 01 0912 00 01 0401", true},
      {{.route = TokenRoute}, 0x05, "01 8000 04 01 0912 00 01 0801", false},
      {{.route = TokenRoute}, 0x05, "01 8000 04 01 0912 00 00", true},
      {{.route = TokenRoute}, 0x01, "01 c001 04 01 09", true},
      {{.route = ShortRoute, .wrapTarget = 3}, 0x01, "01 8000 09 09", true},
      {{.route = ShortRoute, .wrapTarget = 3}, 0x01, "01 8000 04 01", true},
      {{.route = ShortRoute, .wrapTarget = 3}, 0x01, "01 8000 04 02", false},
  };
  for (const Case& expected : cases) {
    SCOPED_TRACE(expected.sections);
    const ReplyResult result =
        Check(Tagged(GetSet::Get, {}, expected.delivery), test::UcpFrame(77, expected.flags, Hex(expected.sections)));
    if (expected.answers) {
      EXPECT_NE(result.statusName, "ErrorVoidReply");
    } else {
      EXPECT_EQ(result.statusName, "ErrorVoidReply");
      EXPECT_TRUE(result.retry);
      EXPECT_EQ(result.waitMs, 50U);
    }
  }
}

TEST(UniConnectPacket, AcceptsTheRepliesThatSimulatedDevicesBuild) {
  const Bytes value(300, 7);
  const auto reply = std::make_shared<Packet>(Header{.sequence = 1, .deviceSequence = 2}, Message{.payload = value},
                                              Delivery{.isReply = true});
  EXPECT_EQ(Tagged().ParseReply(reply).value, value);
}

TEST(UniConnectPacket, ChecksBlockRepliesAndAlwaysHandsOverTheirData) {
  const std::pair<std::string, const char*> cases[] = {
      {"90", ""},
      {"88", ""},
      {"98", "Block transfer NAK reply."},
      {"99", "Block transfer reply direction not matching request direction."},
      {"11", "Not a valid block transfer reply."},
  };
  for (const auto& [flags, message] : cases) {
    const ReplyResult result = Check(Block({}), Reply(0x02, flags + "20 02 ffffffff 0102"));
    EXPECT_EQ(result.message, message);
    EXPECT_EQ(result.ok, result.message.empty());
    ASSERT_TRUE(result.payload);
    EXPECT_EQ(*result.payload, Hex("0102"));
  }
  const ReplyResult bare = Check(Block({.direction = Direction::Read}), Reply(0x02, "91 ff"));
  EXPECT_TRUE(bare.ok);
  EXPECT_FALSE(bare.payload);
}

TEST(UniConnectPacket, ChecksPushedEvents) {
  EXPECT_EQ(Packet(test::UcpEvent(4, 1, {0x2A})).ParseTaggedReply().value, Hex("04 01 2a"));
  EXPECT_EQ(Packet(Reply(0x01, "01 4001 04 01 08")).ParseTaggedReply().status, 8);
  EXPECT_EQ(Packet(Reply(0x01, "02 0000 04 01 0000 04 01")).ParseTaggedReply().statusName, "ErrorInvalidTaggedMessage");
  EXPECT_EQ(Packet(Reply(0x02, "00 00 00")).ParseTaggedReply().statusName, "ErrorParsingUCPReply");
  EXPECT_EQ(Packet(Hex("cc 01 00 00 00 00")).ParseTaggedReply().message, "Unknown protocol version (1).");

  const ReplyResult nothing = Packet(Bytes{}).ParseTaggedReply();
  EXPECT_EQ(nothing.statusName, "ErrorVoidReply");
  EXPECT_FALSE(nothing.retry);
}

TEST(UniConnectPacket, ChecksStreamedData) {
  const ReplyResult data = Packet(Reply(0x02, "00 00 02 0102")).ParseBlockTransferReply();
  ASSERT_TRUE(data.ok && data.payload);
  EXPECT_EQ(*data.payload, Hex("0102"));
  EXPECT_TRUE(Packet(Reply(0x02, "00 00 00")).ParseBlockTransferReply().failed);
  EXPECT_EQ(Packet(Reply(0x02, "00 00 03 0102")).ParseBlockTransferReply().statusName, "ErrorParsingUCPReply");
  EXPECT_EQ(Packet(test::UcpEvent(4, 1, {})).ParseBlockTransferReply().statusName, "ErrorUCPInvalidBTPacket");
}

}  // namespace
}  // namespace zelmar::protocol::uni_connect
