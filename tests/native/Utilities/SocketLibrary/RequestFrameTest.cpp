#include "Utilities/SocketLibrary/RequestFrame.h"

#include <gtest/gtest.h>

#include "support/Hex.h"

namespace zelmar::utilities::socket_library {
namespace {

using test::Hex;

TEST(RequestFrame, DecodesByTheClassOfTheOperation) {
  const struct {
    const char* frame;
    ResultCode result;
    const char* data = "";
  } cases[] = {
      {"85 00 00000002 aabb cc", ResultCode::Success, "aabb"},
      {"4f 00 00000001 aa", ResultCode::Success, "aa"},
      {"30 00 00000001 aa", ResultCode::Success},
      {"51 00", ResultCode::Success},
      {"05 86", ResultCode::MockGetError},
      {"20 00", ResultCode::InvalidOp},
      {"c0 00", ResultCode::InvalidOp},
      {"50", ResultCode::InvalidOp},
      {"60 00", ResultCode::InvalidOp},
      {"", ResultCode::InvalidReplyBuf},
      {"30", ResultCode::InvalidReplyBuf},
      {"41 00 000000", ResultCode::InvalidReplyBuf},
      {"05 00 00000009 aa", ResultCode::InvalidReplyBuf},
      {"05 00 ffffffff aa", ResultCode::InvalidReplyBuf},
  };
  for (const auto& [frame, result, data] : cases) {
    const DeviceReply reply = DecodeFrame(Hex(frame));
    EXPECT_EQ(reply.result, result) << frame;
    EXPECT_EQ(reply.data, Hex(data)) << frame;
  }
}

TEST(RequestFrame, AReplyAnswersOnlyARequestOfItsOperation) {
  const struct {
    const char* reply;
    const char* request;
    bool answers;
  } cases[] = {
      {"04 00 00000001 aa", "04 00000001 78", true},  {"84 00 00000001 aa", "04 00000001 78", true},
      {"24 86", "24 00000001 00000000 78", true},     {"07 00 00000001 01", "04 00000001 78", false},
      {"84 00 00000001 aa", "05 00000001 78", false}, {"", "04 00000001 78", true},  // DecodeFrame refuses it.
  };
  for (const auto& [reply, request, answers] : cases) {
    EXPECT_EQ(IsReplyTo(Hex(reply), Hex(request)), answers) << reply << " to " << request;
  }
}

}  // namespace
}  // namespace zelmar::utilities::socket_library
