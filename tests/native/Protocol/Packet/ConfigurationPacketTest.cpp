#include "Protocol/Packet/ConfigurationPacket.h"

#include <gtest/gtest.h>

#include "Protocol/Packet/CameraPacket.h"
#include "support/Hex.h"
#include "support/Peers/WireFrames.h"

namespace zelmar::protocol::configuration {
namespace {

using test::ConfigurationFrame;
using test::Hex;
using utilities::Bytes;

Packet Request(Bytes payload = {}, std::string name = "microphone_gain") {
  return Packet({.version = 1, .sequence = 5, .source = 1, .destination = 2},
                {.category = 4, .function = 1, .getSet = GetSetFor(payload), .payload = payload, .name = name});
}

Bytes Reply(std::string_view body) { return ConfigurationFrame(1, 5, 2, 1, Hex(body)); }

Bytes Flipped(Bytes frame, std::size_t index) {
  frame.at(index) ^= 1;
  return frame;
}

Bytes Resized(Bytes frame, std::size_t size) {
  frame.resize(size);
  return frame;
}

ReplyResult Check(const Packet& request, Bytes reply) { return request.ParseReply(std::make_shared<Packet>(reply)); }

TEST(ConfigurationPacket, WritesHeaderAndBodyWithTheirOwnCrc) {
  EXPECT_EQ(Request().frame, Hex("01 05 01 02 05 af89 04 01 3f 8171"));
  EXPECT_EQ(Request({0x00, 0x2A}).frame, Hex("01 05 01 02 07 6e08 04 01 3d 002a 2fc4"));
}

TEST(ConfigurationPacket, WritesLongPayloadsInFullUnderAWrappedLength) {
  for (const auto& [size, length] : {std::pair{250U, 255}, {251U, 0}, {252U, 1}, {255U, 4}, {256U, 0}, {300U, 0}}) {
    const Bytes frame = Request(Bytes(size, 7)).frame;
    EXPECT_EQ(frame.size(), size + 12);
    EXPECT_EQ(frame.at(4), length) << size;
  }
}

TEST(ConfigurationPacket, TakesTheValueFromAPaddedReply) {
  const ReplyResult result = Check(Request(), Resized(Reply("04 01 3d 002a"), 63));

  EXPECT_TRUE(result.ok);
  EXPECT_FALSE(result.failed || result.retry);
  EXPECT_EQ(result.statusName, "Success");
  EXPECT_EQ(result.value, Hex("002a"));
}

TEST(ConfigurationPacket, AcceptsTheRepliesThatSimulatedDevicesBuild) {
  for (const std::size_t size : {1U, 250U, 300U}) {
    const Bytes value(size, 7);
    const auto reply =
        std::make_shared<Packet>(Header{.version = 1, .sequence = 5, .source = 2, .destination = 1},
                                 Message{.category = 4, .function = 1, .getSet = GetSet::Set, .payload = value});
    EXPECT_EQ(Request().ParseReply(reply).value, value);
  }
}

TEST(ConfigurationPacket, NamesTheFirstFaultOfAReply) {
  struct Case {
    Bytes reply;
    const char* status;
    bool retry;
    const char* message;
  };
  const char* const zeros = "The device returned a zero-filled buffer.";
  const char* const length = "The device returned an invalid data length.";
  const char* const unrecognized = "The device did not recognize the requested category/function.";
  const Bytes good = Reply("04 01 3d 2a");
  const Case cases[] = {
      {Bytes(63), "ErrorVoidReply", true, zeros},
      {Bytes(3), "ErrorVoidReply", true, zeros},
      {{}, "ErrorVoidReply", true, zeros},
      {Hex("09 80 00"), "ErrorInvalidLength", false, length},
      {Hex("00 00 00 00 09"), "ErrorInvalidLength", false, length},
      {ConfigurationFrame(12, 0x80, 9, 9, {}), "ErrorUnknownVersion", false,
       "Protocol version mismatch between host (1 and device (12)."},
      {Hex("01 80 ff ff ff ff ff"), "ErrorNAK", false, "The device did not recognize the request destination."},
      {Hex("01 81 ff ff ff ff ff"), "ErrorCrcData", false, "The device determined our payload to be corrupt."},
      {Hex("01 ab ff ff ff ff ff"), "ErrorDeviceError", false, "The device returned an unknown error code.ab"},
      {Hex("01 7f ff ff ff ff ff"), "ErrorSequenceNumber", true,
       "The sequence number returned by device (7fdid not match the host sequence number (5)."},
      {Hex("01 05 1a ff ff ff ff"), "ErrorSrcDestMismatch", true,
       "The source returned from device (1adid not match the host destination (2)."},
      {Resized(Flipped(good, 6), 9), "ErrorCrcHeader", false, "The device returned a header we deem to be corrupt."},
      {Reply("04"), "ErrorInvalidLength", false, length},
      {Resized(good, good.size() - 1), "ErrorInvalidLength", false, length},
      {Reply("05 02 3d 2a"), "ErrorUnknownCategoryId", true, "The device does not support this CategoryId 4"},
      {Reply("04 02 3d 2a"), "ErrorUnknownSupportedFunction", true, "The device does not support this FunctionId 1"},
      {Reply("04 01"), "ErrorUnrecognizedCategoryOrFunction", false, unrecognized},
      {Reply("04 01 3f 2a"), "ErrorUnrecognizedGetSetIdentifier", false,
       "The device returned an invalid get/set identifier."},
      {Reply("04 01 3d"), "ErrorUnrecognizedCategoryOrFunction", false, unrecognized},
      {Flipped(good, 10), "ErrorCrcData", false, "The device returned payload data we deem to be corrupt."},
      {Reply("04 01 3d 2a00"), "ErrorOutOfRange", false, "The payload value is out of device allowable range."},
  };
  for (const Case& expected : cases) {
    SCOPED_TRACE(testing::PrintToString(expected.reply));
    const ReplyResult result = Check(Request({0x2A}), expected.reply);
    EXPECT_TRUE(result.failed && !result.ok);
    EXPECT_EQ(result.statusName, expected.status);
    EXPECT_EQ(result.retry, expected.retry);
    EXPECT_EQ(result.message, expected.message);
  }
}

TEST(ConfigurationPacket, ExcusesOnlyAFewNamesFromEchoingASet) {
  for (const char* name : {"real_time_clock", "room_dimensions_internal_2", "bar_1_info", "pod_2_info"}) {
    EXPECT_TRUE(Check(Request({1}, name), Reply("04 01 3d 02")).ok) << name;
  }
  for (const char* name : {"real_time_clock_2", "room_dimensions", "bar_1", "location_info"}) {
    EXPECT_EQ(Check(Request({1}, name), Reply("04 01 3d 02")).statusName, "ErrorOutOfRange") << name;
    EXPECT_TRUE(Check(Request({1}, name), Reply("04 01 3d 01")).ok) << name;
  }
}

TEST(ConfigurationPacket, RefusesAMissingOrForeignReplyForGood) {
  for (const PacketPtr& reply : {PacketPtr(), PacketPtr(std::make_shared<camera::Packet>())}) {
    const ReplyResult result = Request().ParseReply(reply);
    EXPECT_EQ(result.statusName, "ErrorBadParseTarget");
    EXPECT_TRUE(result.failed && !result.retry);
  }
}

}  // namespace
}  // namespace zelmar::protocol::configuration
