#include <gtest/gtest.h>

#include "Protocol/Packet/FirmwareLoadPacket.h"
#include "Protocol/Packet/FirmwareVersionPacket.h"
#include "Utilities/ByteWriter.h"
#include "support/Padded.h"

namespace zelmar::protocol {
namespace {

using firmware_load::CommandPacket;
using firmware_load::ReplyPacket;
using test::Padded;
using utilities::Bytes;
using utilities::ByteWriter;

CommandPacket Command(std::uint16_t code) { return CommandPacket(ByteWriter().U8(1).U16Be(code).Zeros(3).Take()); }

TEST(FirmwareLoadPacket, PollsUntilTheDeviceReportsTheStateAskedFor) {
  struct Case {
    std::uint16_t code;
    std::uint8_t status;
    std::uint64_t waitMs;
  };
  const Case cases[] = {{0x0000, 1, 0},    {0x0000, 2, 100}, {0x0100, 2, 0},   {0x0100, 1, 100},
                        {0x0200, 2, 1000}, {0x0200, 3, 0},   {0x0200, 4, 0},   {0x0200, 5, 1000},
                        {0x0500, 1, 0},    {0x0500, 3, 100}, {0x0300, 0, 100}, {0x0300, 9, 0}};
  for (const auto& [code, status, waitMs] : cases) {
    SCOPED_TRACE(testing::Message() << code << " answered " << int{status});
    const ReplyResult result = Command(code).ParseReply(std::make_shared<ReplyPacket>(Padded({status})));
    EXPECT_EQ(result.ok, status != 0);
    EXPECT_NE(result.failed, result.ok);
    EXPECT_EQ(result.retry, waitMs != 0);
    EXPECT_EQ(result.waitMs, waitMs);
  }
}

TEST(FirmwareLoadPacket, DoesNotTakeAFailedReadForAnAnswer) {
  const ReplyResult dead = Command(0x0300).ParseReply(std::make_shared<ReplyPacket>(Padded({0x68})));
  EXPECT_TRUE(dead.failed && !dead.ok && dead.retry);
  EXPECT_EQ(dead.waitMs, 100U);
  EXPECT_EQ(dead.message, "probably a channel failure");

  const ReplyResult missing = Command(0x0300).ParseReply(nullptr);
  EXPECT_TRUE(missing.failed && missing.retry);

  EXPECT_TRUE(Command(0x0300).ParseReply(std::make_shared<ReplyPacket>(Padded({0x68, 1}))).ok);
  EXPECT_TRUE(Command(0x0300).ParseReply(std::make_shared<ReplyPacket>(Bytes{0x68})).ok);
}

TEST(FirmwareLoadPacket, RefusesEmptyAndForeignRepliesForGood) {
  const auto reply = std::make_shared<ReplyPacket>(Bytes{1});
  for (const ReplyResult& result :
       {Command(0).ParseReply(std::make_shared<ReplyPacket>(Bytes{})),
        Command(0).ParseReply(std::make_shared<firmware_version::Packet>(Bytes{1})), reply->ParseReply(reply)}) {
    EXPECT_EQ(result.statusName, "ErrorBadParseTarget");
    EXPECT_TRUE(result.failed && !result.retry);
  }
}

TEST(FirmwareVersionPacket, HandsOverTheBytesUnlessTheReadFailed) {
  const firmware_version::Packet request;
  const ReplyResult read = request.ParseReply(std::make_shared<firmware_version::Packet>(Padded({0x67, 2})));
  EXPECT_TRUE(read.ok);
  EXPECT_EQ(read.value, Padded({0x67, 2}));

  const auto dead = std::make_shared<firmware_version::Packet>(Padded({0x67}));
  EXPECT_TRUE(dead->bytes.empty());
  EXPECT_TRUE(request.ParseReply(dead).failed);
  EXPECT_TRUE(request.ParseReply(nullptr).failed);
  EXPECT_TRUE(request.ParseReply(std::make_shared<ReplyPacket>(Bytes{1})).failed);
}

}  // namespace
}  // namespace zelmar::protocol
