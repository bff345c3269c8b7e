/*
 * Checks the encoding and limits of the voice amplification settings, and that changing the
 * amplification costs one 100 ms pause while reading it costs none.
 */
#include <gtest/gtest.h>

#include "native/Device/Configuration/ScriptedDevice.h"
#include "support/Services/ShortenedClock.h"

namespace zelmar::test {
namespace {

using enum device::ProductType;
using namespace std::chrono_literals;

TEST(VoiceAmplification, EncodesAndDecodes) {
  // The level limit depends on the device: the hub takes 100, the Qorb9 stops at 40. A threshold
  // is four big-endian bytes, so a reply of three fails.
  ExpectCases({
      {"voice_amplification_level", {VexaHub}, {100}, "8/23 = 64", "", "100"},
      {"voice_amplification_level", {Qorb9}, {41}, "", "", OutOfRange("0<=41<=40")},
      {"microphone_threshold", {Qorb9}, {256}, "2/26/8 = 00 00 01 00", "", "256"},
      {"microphone_threshold", {Qorb9}, {}, "2/26/8 ?", "00 01 00", "-1"},
  });
}

TEST(VoiceAmplification, OnlyASetWaitsForTheAmplifierToSettle) {
  ScriptedDevice device({Qorb9});
  device.EchoSetsAndAnswerWith({1});
  const PauseRecorder pauses;
  device.agent.Invoke("voice_amplification");
  EXPECT_EQ(pauses.Count(100ms), 0U);
  device.agent.InvokeWithValues("voice_amplification", {1});
  EXPECT_EQ(pauses.Count(100ms), 1U);
}

}  // namespace
}  // namespace zelmar::test
