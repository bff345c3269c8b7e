#include <gtest/gtest.h>

#include "Protocol/Packet/CameraPacket.h"
#include "Protocol/Packet/VexaAudioPacket.h"

namespace zelmar::protocol {
namespace {

using utilities::Bytes;

TEST(CameraPacket, PassesOnTheVerdictOfACameraReplyOnly) {
  const camera::FirmwarePacket request(0, 3);
  const auto reply = std::make_shared<camera::Packet>();
  reply->SetResult({.retry = true, .waitMs = 200, .value = {95}});

  const ReplyResult result = request.ParseReply(reply);
  EXPECT_TRUE(result.retry && !result.failed && !result.ok);
  EXPECT_EQ(result.waitMs, 200U);
  EXPECT_EQ(result.value, Bytes{95});

  for (const PacketPtr& other : {PacketPtr(), PacketPtr(std::make_shared<vexa_audio::Packet>(Bytes{1}))}) {
    EXPECT_TRUE(request.ParseReply(other).failed);
    EXPECT_FALSE(request.ParseReply(other).retry);
  }
}

TEST(VexaAudioPacket, TellsSilenceFromNoBlockAtAll) {
  const ReplyResult silence = vexa_audio::Packet(Bytes(32)).ParseReply();
  ASSERT_TRUE(silence.ok && silence.payload);
  EXPECT_EQ(*silence.payload, Bytes(32));

  const ReplyResult nothing = vexa_audio::Packet(Bytes{}).ParseReply();
  EXPECT_EQ(nothing.statusName, "ErrorVoidReply");
  EXPECT_EQ(nothing.status, 0xFF);
  EXPECT_TRUE(nothing.failed && !nothing.retry);
}

}  // namespace
}  // namespace zelmar::protocol
