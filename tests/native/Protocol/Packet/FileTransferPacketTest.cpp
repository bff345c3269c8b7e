#include "Protocol/Packet/FileTransferPacket.h"

#include <gtest/gtest.h>

#include "support/Hex.h"

namespace zelmar::protocol::file_transfer {
namespace {

using test::Hex;

ReplyResult Check(Header request, std::string_view reply) {
  return Packet(request, {}).ParseReply(std::make_shared<Packet>(Hex(reply)));
}

TEST(FileTransferPacket, WritesHeaderLengthAndData) {
  EXPECT_EQ(Packet({.operation = 2, .argument2 = 0x0203}, {}).frame, Hex("02 0000 0203 00 00"));
  EXPECT_EQ(Packet({1, 0x0102, 0x0304, 5}, {0xAA, 0xBB}).frame, Hex("01 0102 0304 05 02 aabb"));
}

TEST(FileTransferPacket, JudgesTheStatusOfAReplyByTheRequest) {
  struct Case {
    Header request;
    const char* reply;
    int status;
    std::uint64_t waitMs = 0;
  };
  const Case cases[] = {
      {{1, 0x0100}, "00 0000 0000 00 00", 11, 500},    {{1, 0x0100}, "", 11, 500},
      {{2, 0x0007}, "00 0100 0000 00 00", 200},        {{2, 0x0007}, "00 0200 0000 00 00", 13},
      {{1, 0x0100}, "01 0000 0000 00 00 01", 200},     {{1, 0x0200}, "03 0000 0000 00 02 02ff", 200},
      {{1, 0x0400}, "01 0000 0000 00 01 06", 200},     {{1, 0x0500}, "01 0000 0000 00 01 08", 200},
      {{1, 0x0700}, "01 0000 0000 00 01 0e", 200},     {{1, 0x0300}, "01 0000 0000 00 01 00", 0},
      {{1, 0x0200}, "01 0000 0000 00 01 01", 1},       {{1, 0x0200}, "01 0000 0000 00 81", 0x81},
      {{1, 0x0200}, "01 0000 0000 00 01 ff", 255, 15}, {{1, 0x0200}, "01 0000 0000 00 01 0a", 10, 200},
      {{2, 0x0000}, "02 0000 0000 00 00", 200},
  };
  for (const Case& expected : cases) {
    SCOPED_TRACE(expected.reply);
    const ReplyResult result = Check(expected.request, expected.reply);
    EXPECT_EQ(result.status, expected.status);
    EXPECT_EQ(result.ok, expected.status == 200);
    EXPECT_NE(result.failed, result.ok);
    EXPECT_EQ(result.retry, expected.waitMs != 0);
    EXPECT_EQ(result.waitMs, expected.waitMs);
  }
}

TEST(FileTransferPacket, TellsIdleFromInProgress) {
  EXPECT_EQ(Check({3}, "03 0000 0000 00 80").statusName, "Idle");

  const ReplyResult busy = Check({3}, "03 0000 0000 00 01 05");
  EXPECT_TRUE(busy.ok);
  EXPECT_EQ(busy.statusName, "In progress");
  EXPECT_EQ(busy.value, Hex("05"));
}

TEST(FileTransferPacket, RefusesShortAndUnrelatedRepliesForGood) {
  const ReplyResult results[] = {
      Check({3}, "02 0000 0000 00 01 00"), Check({2, 1}, "02 0000 0000 00 01 00"),
      Check({4}, "04 0000 0000 00 01 00"), Check({2}, "00 0100"),
      Check({2}, "02 0000 0000 00 05 00"), Check({1, 0x0100}, "01 0000 0000 00 00"),
      Check({3}, "03 0000 0000 00 00"),    Packet({3}, {}).ParseReply(nullptr),
  };
  for (const ReplyResult& result : results) {
    SCOPED_TRACE(&result - results);
    EXPECT_EQ(result.statusName, "ErrorBadParseTarget");
    EXPECT_TRUE(result.failed && !result.ok && !result.retry);
  }
  EXPECT_EQ(results[0].message, "Packet combination fell through.");
}

}  // namespace
}  // namespace zelmar::protocol::file_transfer
