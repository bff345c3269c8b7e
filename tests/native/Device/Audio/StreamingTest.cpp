/*
 * Checks how audio blocks are written to and read from a channel, and how a hub fills a playback
 * buffer. The command tests run the built-in commands directly on a scripted channel and compare
 * whole frames or responses. The last test calls a started hub the way miniaudio calls its data
 * callback, with a counter for missing data behind the user pointer.
 */
#include <miniaudio.h>

#include <gmock/gmock.h>

#include "BuildSettings.h"
#include "Device/Audio/StreamCommands.h"
#include "Device/BuiltInCommands.h"
#include "Protocol/Packet/VexaAudioPacket.h"
#include "native/Device/Audio/ScriptedProduct.h"
#include "support/Channels/ScriptedChannel.h"
#include "support/Hex.h"

namespace zelmar::device::audio {
namespace {

using command::ResponsePtr;
using command::ResponseValueType;
using test::Hex;
using utilities::Bytes;
using utilities::ByteWriter;

class StreamCommands : public testing::Test {
 protected:
  ResponsePtr Run(const char* name, std::any parameters) {
    command::CommandArgs args;
    args.firmware = std::make_shared<firmware::Firmware>();
    args.channel = channel;
    args.sequence = 7;
    args.parameters = std::move(parameters);
    try {
      // Both creating and executing a command can throw, and the handler turns either into a
      // response. The tests can then compare a status in all cases.
      return BuiltInCommands().Create(name, args)->Execute();
    } catch (...) {
      return command::MakeRefusalResponse(name);
    }
  }

  ResponsePtr Write(std::uint32_t channels, std::uint32_t format, const char* samples) {
    return Run("audio_write_stream", StreamBlock{.info = {.channels = channels, .format = format},
                                                 .streamValue = 0x01020304,
                                                 .samples = Hex(samples),
                                                 .opcode = protocol::uni_connect::BlockTransferOpcode::Init});
  }

  std::shared_ptr<test::ScriptedChannel> channel = std::make_shared<test::ScriptedChannel>("uniconnect");
};

TEST_F(StreamCommands, AWriteSendsWholeFramesChannelByChannel) {
  struct Case {
    std::uint32_t channels;
    std::uint32_t format;
    const char* samples;
    const char* sent;
  };
  // Interleaved samples are regrouped by channel, and bytes that do not fill a frame are dropped.
  // Three channels of one byte make 3-byte frames, so 7 bytes hold two frames and "a2" is left
  // out. The last case would need 12,884,901,885 bytes for one frame, which must not wrap around
  // in 32 bits; it sends a block without samples.
  const Case cases[] = {
      {2, 2, "a0a1 b0b1 a2a3 b2b3", "a0a1 a2a3 b0b1 b2b3"},
      {3, 1, "a0 b0 c0 a1 b1 c1 a2", "a0 a1 b0 b1 c0 c1"},
      {2, 5, "a0a1a2a3 b0b1b2b3 a4a5a6a7", "a0a1a2a3 b0b1b2b3"},
      {0xFFFFFFFF, 3, "a0a1a2", ""},
  };
  for (const Case& given : cases) {
    EXPECT_TRUE(Write(given.channels, given.format, given.samples)->Ok());
    const Bytes sent = Hex(given.sent);
    // The block has 28 bytes around the samples: 4 + 12 + 4 before them and 8 after. The outer
    // length adds the 11 bytes from "24 61" up to the block, so 8 sample bytes give 36 and 47. The
    // stream value 0x01020304 goes out with its lowest byte first.
    const auto size = static_cast<std::uint8_t>(28 + sent.size());
    ByteWriter frame;
    frame.Append(Hex("cc 00 07 00 02")).U8(size + 11).Append(Hex("24 61")).U8(size);
    frame.U16Be(settings::StreamKey1).U32Be(size).U16Be(1);
    frame.Append(Hex("04030201")).Zeros(12).Append(Hex("04030201")).Append(sent).Zeros(8);
    EXPECT_EQ(channel->Requests().back(), frame.Take());
  }
  // A write does not wait for a reply.
  EXPECT_EQ(channel->ReadCount(), 0);

  channel->RefuseWrites();
  EXPECT_EQ(Write(1, 1, "00")->status, "ErrorWrite");
  // A failed write must release the channel, or later commands could not use it.
  EXPECT_FALSE(channel->IsLocked());
}

TEST_F(StreamCommands, RefuseArgumentsThatMakeNoSense) {
  EXPECT_EQ(Write(0, 2, "0000")->status, "ErrorUnknownArgument");
  EXPECT_EQ(Write(2, 0, "0000")->status, "ErrorUnknownArgument");
  // Formats 1 to 5 are the valid range, so 0 and 6 test both of its edges.
  EXPECT_EQ(Write(2, 6, "0000")->status, "ErrorUnknownArgument");
  EXPECT_EQ(Run("audio_write_stream", {})->status, "ErrorUnsupportedCommand");
  EXPECT_EQ(Run("audio_read_stream", {})->status, "ErrorUnsupportedCommand");
  // The arguments are checked before anything is sent.
  EXPECT_TRUE(channel->Requests().empty());
}

TEST_F(StreamCommands, AReadGivesTheDataOfAPacketOfItsOwnFamily) {
  // The read gives back just the last two bytes of this payload, without the three in front of
  // them.
  const Bytes block = test::UcpFrame(0, 0x02, Hex("00 00 02 0102"));
  channel->QueueReply(block);
  const ResponsePtr read = Run("audio_read_stream", AudioProtocol::UniConnect);
  ASSERT_TRUE(read->Ok());
  EXPECT_EQ(read->valueType, ResponseValueType::Data);
  EXPECT_EQ(*read->data, Hex("0102"));

  channel->QueueReply(test::UcpEvent(4, 1, {}));
  EXPECT_EQ(Run("audio_read_stream", AudioProtocol::UniConnect)->status, "ErrorUCPInvalidBTPacket");
  // The same block that was read above fails when it is asked for as the other family.
  channel->QueueReply(block);
  EXPECT_EQ(Run("audio_read_stream", AudioProtocol::VexaAudio)->code, 499);

  struct VexaAudioChannel : test::ScriptedChannel {
    protocol::PacketPtr Read() override { return std::make_shared<protocol::vexa_audio::Packet>(Bytes{3, 4}); }
  };
  channel = std::make_shared<VexaAudioChannel>();
  const ResponsePtr vexa = Run("audio_read_stream", AudioProtocol::VexaAudio);
  ASSERT_TRUE(vexa->Ok());
  EXPECT_EQ(vexa->valueType, ResponseValueType::AudioStreamBlock);
  EXPECT_EQ(*vexa->data, Hex("0304"));
}

TEST(StreamAudioFrames, FetchesInChunksStaysWithinTheBufferAndCountsWhatIsMissing) {
  test::ScriptedProduct product(ProductType::VexaHub);
  Device& hub = product.device;
  std::vector<Bytes> asked;
  // Three requests are answered with three bytes each, and those after them are refused.
  std::size_t answers = 3;
  product.Answer([&](const test::WireRequest& request) {
    asked.push_back(request.payload);
    return asked.size() <= answers ? test::ValueReply(request, Hex("010203")) : test::ErrorReply(request, 1);
  });

  std::uint32_t missing = 0;
  ma_device playback{};
  // One channel of unsigned bytes makes a frame one byte long, so frame counts and byte counts are
  // the same below.
  playback.playback.format = ma_format_u8;
  playback.playback.channels = 1;
  playback.pUserData = &missing;
  Bytes output(70'000);

  hub.StreamAudioFrames(&playback, output.data(), nullptr, 0);
  hub.StreamAudioFrames(&playback, output.data(), nullptr, 2);
  // The call for 0 frames asks for nothing. The call for 2 gets three bytes and must drop the
  // third, or it would write past the frames it was given.
  EXPECT_EQ(Bytes(output.begin(), output.begin() + 3), Hex("0102 00"));

  hub.StreamAudioFrames(&playback, output.data(), nullptr, 70'000);
  // A request holds at most 65,535 bytes, as a little-endian number: 70,000 is split into 65,535
  // (ffff) and 4,465 (0x1171).
  EXPECT_EQ(asked, (std::vector{Hex("02000000"), Hex("ffff0000"), Hex("71110000")}));
  // The second chunk goes right behind the three bytes that the first one brought, not to offset
  // 65,535. A short answer does not count as missing.
  EXPECT_EQ(Bytes(output.begin(), output.begin() + 7), Hex("010203 010203 00"));
  EXPECT_EQ(missing, 0U);

  // The fourth request is now answered and the fifth refused, so just the 4,465 bytes of the
  // second chunk are counted.
  ++answers;
  hub.StreamAudioFrames(&playback, output.data(), nullptr, 70'000);
  EXPECT_EQ(missing, 4465U);
}

}  // namespace
}  // namespace zelmar::device::audio
