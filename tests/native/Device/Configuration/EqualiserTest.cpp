/*
 * Checks the microphone equaliser, whose curve of 128 points is stored in eight segments of 16
 * big-endian values. The fixture's channel keeps what is written for each function and returns it
 * on reads, so a curve can be set, inspected and read back. The two limits between low, mid and
 * high gains outlast a single device, which is why the fixture restores 5 and 22 after each test.
 */
#include <gtest/gtest.h>

#include <map>

#include "Device/Configuration/AudioRecords.h"
#include "Utilities/ByteReader.h"
#include "native/Device/Configuration/ScriptedDevice.h"

namespace zelmar::test {
namespace {

using enum device::ProductType;
using device::configuration::MicrophoneEqResult;
using utilities::Bytes;

class Equaliser : public testing::Test {
 protected:
  Equaliser() {
    bar.channel->AnswerValues([this](const WireRequest& request) {
      // Reading a function that was never written creates an empty segment and answers with no
      // bytes.
      Bytes& segment = segments[request.function];
      return request.isSet ? segment = request.payload : segment;
    });
  }

  // The limits belong to the process.
  ~Equaliser() override { Set({0, 0, 0, 5, 22}); }

  device::command::ResponsePtr Set(const std::vector<int>& values) {
    return bar.agent.InvokeWithValues("microphone_eq", values);
  }

  MicrophoneEqResult Get() { return bar.agent.Invoke("microphone_eq")->GetRecord<MicrophoneEqResult>(); }

  std::vector<int> StoredCurve() const {
    std::vector<int> curve;
    // The map is sorted by function, which puts the segments in curve order.
    for (const auto& [function, segment] : segments) {
      for (utilities::ByteReader in(segment); in.Remaining() > 0;) {
        curve.push_back(in.U16Be());
      }
    }
    return curve;
  }

  // Declared before the device, so it is destroyed after the channel whose callback refers to it.
  std::map<int, Bytes> segments;  // By function.
  ScriptedDevice bar{{Qorb9}};
};

TEST_F(Equaliser, WritesACurveThatCrossFadesAtTheLimits) {
  ASSERT_TRUE(Set({0, 0, 0})->Ok());
  EXPECT_EQ(StoredCurve(), std::vector<int>(128, 1024));
  EXPECT_EQ(segments.begin()->first, 32);

  // Gains of -12, 0 and 12 dB are factors of 257, 1024 and 4076, with 1024 as unity. Each fade
  // spans five points centred on a limit: point 5 is 640, halfway from 257 to 1024, and point 22
  // is 2550. The lone fourth value, 99, moves neither limit.
  std::vector<int> expected{257, 257, 257, 295, 372, 640, 908, 985};
  expected.resize(20, 1024);
  expected.insert(expected.end(), {1176, 1481, 2550, 3618, 3923});
  expected.resize(128, 4076);
  ASSERT_TRUE(Set({-12, 0, 12, 99})->Ok());
  EXPECT_EQ(StoredCurve(), expected);
}

TEST_F(Equaliser, EveryGainReadsBack) {
  for (int gain = -12; gain <= 12; ++gain) {
    ASSERT_TRUE(Set({gain, -gain, gain / 2})->Ok());
    EXPECT_EQ(Get(), (MicrophoneEqResult{gain, -gain, gain / 2, 5, 22}));
  }
}

TEST_F(Equaliser, KeepsOnlyValidLimits) {
  ASSERT_TRUE(Set({1, 2, 3, 60, 126})->Ok());
  // The pairs break one rule each: low is at least 1, low is below high, and high is at most 126.
  for (const auto& [low, high] : {std::pair{0, 30}, {30, 30}, {20, 127}}) {
    EXPECT_EQ(Set({0, 0, 0, low, high})->message,
              "UnsupportedCommandException: the mid bins limits values should be between 1 and 126 ");
  }
  // The limits 1 and 9 are valid, but the gain of 13 is not, so they must not be kept either.
  EXPECT_EQ(Set({0, 13, 0, 1, 9})->status, "ErrorUnknownArgument");
  const MicrophoneEqResult result = Get();
  EXPECT_EQ(std::tuple(result.mid, result.lowLimit, result.highLimit), std::tuple(2, 60, 126));
}

TEST_F(Equaliser, WritesNothingOfACurveThatOvershoots) {
  // With limits only one point apart the two fades overlap, and the curve leaves the permitted
  // range.
  const auto response = Set({12, 12, 12, 100, 101});
  EXPECT_EQ(response->message, "UnsupportedCommandException: each EQ bin has a range of . ");
  EXPECT_EQ(response->detail, "Command: microphone_eq");
  EXPECT_TRUE(bar.Requests().empty());
  EXPECT_TRUE(Set({12, 12, 12})->Ok()) << "The limits of the refused curve were kept.";
}

TEST_F(Equaliser, AShortSegmentFailsTheReadButSilenceDoesNot) {
  Set({0, 0, 0});
  segments[32] = Bytes(32, 0);
  // Points of zero read as -12, the lowest gain. Low and mid both come from this first segment;
  // high does not.
  EXPECT_EQ(Get(), (MicrophoneEqResult{-12, -12, 0, 5, 22}));
  segments[33].pop_back();
  EXPECT_EQ(bar.agent.Invoke("microphone_eq")->status, "ErrorInvalidLength");
  // Reading stops at the first segment of the wrong length.
  EXPECT_EQ(bar.Requests().back().function, 33);
}

TEST_F(Equaliser, SegmentsWorkAlone) {
  std::vector<int> points(16, 0x0abc);
  std::string text;
  for (std::size_t i = 0; i < points.size(); ++i) {
    text += "0ABC ";
  }
  EXPECT_EQ(bar.agent.InvokeWithValues("microphone_eq_segment7", points)->text, text);
  // 255 lies just below 257, the factor for -12 dB.
  points.back() = 255;
  ExpectCases({
      {"microphone_eq_segment0", {Qorb9}, points, "", "", Refused("each EQ bin has a range of . ")},
      {"microphone_eq_segment3", {VexaHub}, {}, "8/35 ?", "04 00", "'Invalid answer: 2bytes received instead of 32.'"},
      {"microphone_eq", {VexaHub, {1, 9, 0}}, {}, "", "", Unsupported()},
  });
}

}  // namespace
}  // namespace zelmar::test
