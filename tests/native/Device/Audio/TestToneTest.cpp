/*
 * Checks the built-in test tone: the clip itself, its playback, and the ways in which it ends.
 * Playing runs beside the caller and reports through a playback event and a response, which a log
 * collects in order. The tests hook into the start of the fake playback, or make pauses endless,
 * to place a cancel, restart, shutdown or device loss at a chosen moment. The later tests use a
 * device on a USB bench, whose tone must find its own endpoint and whose leftover devnodes may be
 * cleaned up.
 */
#include <algorithm>
#include <cmath>
#include <thread>

#include <gmock/gmock.h>

#include "Device/Audio/TestClip.h"
#include "Utilities/ByteReader.h"
#include "native/Device/Audio/AudioLog.h"
#include "native/Device/UsbBench.h"
#include "support/Hex.h"
#include "support/Services/FakeSoundSystem.h"

namespace zelmar::test {
namespace {

using device::ProductType;
using device::audio::TestClip;
using platform::AudioFlow;
using utilities::Bytes;
using Lines = AudioLog::Lines;

// The samples follow 12 bytes of RIFF header, 24 of format, 74 of the list chunk and 8 of the data
// header.
constexpr std::size_t SamplesOffset = 118;
const Lines Completed{"complete 0 Reached end of playback.", "-> Success"};
// A cancel is not an error: the response still reports success.
const Lines Canceled{"canceled 0 Playback was canceled by an external actor.", "-> Success"};

Lines Play(Device& device) {
  const AudioLog log(device);
  device.PlayTestTone(log.Callback());
  return log.Take();
}

// A cancel counts only once the tone has started.
Lines Cancel(Device& device, const AudioLog& log) {
  // Stopping is repeated until the response is there, because a single stop might come too early
  // and be dropped.
  EXPECT_TRUE(Eventually([&] {
    device.StopTestTone();
    return log.HasResponse();
  }));
  return log.Take();
}

TEST(TestClip, IsTwelveSecondsOfASoftStereoToneThatFadesInAndOut) {
  const auto bytesAt = [](std::size_t offset, std::size_t count) {
    return Bytes(TestClip().begin() + offset, TestClip().begin() + offset + count);
  };
  // 12 seconds * 44,100 frames * 4 bytes = 2,116,800, plus the 118 bytes before the samples.
  ASSERT_EQ(TestClip().size(), 2'116'918U);
  EXPECT_EQ(bytesAt(0, 48), Hex("52494646 2e4d2000 57415645 666d7420 10000000 0100 0200 44ac0000 10b10200 0400 1000"
                                "4c495354 42000000 494e464f"));
  EXPECT_EQ(bytesAt(110, 8), Hex("64617461 c04c2000"));

  std::vector<int> left;
  for (utilities::ByteReader in(TestClip().subspan(SamplesOffset)); in.Remaining() > 0;) {
    left.push_back(static_cast<std::int16_t>(in.U16Le()));
    ASSERT_EQ(static_cast<std::int16_t>(in.U16Le()), left.back());
  }
  // A peak of -20 dB is a tenth of full scale, about 3,277.
  EXPECT_NEAR(20 * std::log10(std::ranges::max(left) / 32768.0), -20, 0.1);
  // 441 frames are 10 ms. A tone that began or ended at full level would click.
  EXPECT_LT(*std::max_element(left.begin(), left.begin() + 441), 10);
  EXPECT_LT(*std::max_element(left.end() - 441, left.end()), 10);
  int periods = 0;
  // Rising zero crossings within one full second, away from the fades, give the frequency: 440 Hz.
  for (std::size_t frame = 44100; frame < 2 * 44100; ++frame) {
    periods += left[frame - 1] < 0 && left[frame] >= 0 ? 1 : 0;
  }
  EXPECT_EQ(periods, 440);
}

class TestTone : public testing::Test {
 protected:
  void AwaitPlaybacks(std::size_t count) {
    // Closed playbacks stay in the list, so the count is of all that were opened so far.
    ASSERT_TRUE(Eventually([&] { return sound.Playbacks().size() == count; }));
  }

  FakeSoundSystem sound;
};

TEST_F(TestTone, PlaysTheClipOnTheDefaultOutputForTwelveSeconds) {
  const SimulatedProduct bar;
  sound.Fail("OpenContext");  // Only a USB device has an endpoint to look up.
  const PauseRecorder pauses;
  EXPECT_EQ(Play(*bar), Completed);
  // The length of the tone comes from one pause of twelve seconds, which the recorder sees at its
  // full length although the test clock shortens it.
  EXPECT_EQ(pauses.Count(std::chrono::seconds(12)), 1U);

  const PlaybackRecord playback = sound.Playbacks().at(0);
  EXPECT_EQ(playback.endpointId, L"");
  EXPECT_EQ(playback.format, (platform::PcmFormat{.sampleFormat = 2, .channels = 2, .sampleRate = 44100}));
  EXPECT_FALSE(playback.open);
  // The fake may have taken more or fewer samples than the clip has, so just the part that both
  // have is compared.
  const std::size_t size = std::min(playback.samples.size(), TestClip().size() - SamplesOffset);
  EXPECT_TRUE(
      std::equal(playback.samples.begin(), playback.samples.begin() + size, TestClip().begin() + SamplesOffset));
}

TEST_F(TestTone, DropsACancelThatComesBeforeItHasStarted) {
  const SimulatedProduct bar;
  bar->StopTestTone();
  // The first stop comes before the tone and this one while its playback is starting. Neither may
  // cancel it.
  sound.OnStart([&] { bar->StopTestTone(); });
  EXPECT_EQ(Play(*bar), Completed);
}

TEST_F(TestTone, TwoDevicesPlayAtOnceAndEachEndsByItself) {
  const SimulatedProduct first;
  const SimulatedProduct second;
  const AudioLog firstLog(*first);
  const AudioLog secondLog(*second);
  const EndlessPauses endless;
  first->PlayTestTone(firstLog.Callback());
  AwaitPlaybacks(1);
  second->PlayTestTone(secondLog.Callback());
  AwaitPlaybacks(2);

  EXPECT_EQ(Cancel(*first, firstLog), Canceled);
  EXPECT_FALSE(first->IsAudioEventUnderway());
  EXPECT_TRUE(second->IsAudioEventUnderway());
  EXPECT_EQ(Cancel(*second, secondLog), Canceled);
}

TEST_F(TestTone, OnlyOneOfManyCallersGetsTheDevice) {
  const SimulatedProduct bar;
  const AudioLog log(*bar);
  const EndlessPauses endless;
  {
    // The threads are joined at the end of this block, so all eight calls have returned before the
    // log is read.
    std::vector<std::jthread> callers;
    for (int count = 0; count < 8; ++count) {
      callers.emplace_back([&] { bar->PlayTestTone(log.Callback()); });
    }
  }
  const Lines refusal = Failure("ErrorAudioPlaybackInProgress", "An audio playback event is already underway.");
  // Seven refused callers give two lines each. The eighth holds the device and reports nothing
  // until it is canceled.
  EXPECT_THAT(log.Take(), testing::AllOf(testing::SizeIs(14), testing::Each(testing::AnyOfArray(refusal))));
  // Tone and calibration share one claim on the device, so a calibration is refused while a tone
  // plays.
  bar->FastCalibrate(log.Callback());
  EXPECT_EQ(log.Take(), refusal);
  EXPECT_EQ(Cancel(*bar, log), Canceled);
}

TEST_F(TestTone, IsOverForWhoeverHasHeardItsEnd) {
  const SimulatedProduct bar;
  utilities::Signal heard;
  // The listener is still busy for 50 ms after it raises the signal. The device must therefore be
  // free before the event goes out, and not just after all listeners have returned.
  const auto slowListener = bar->Events().playback.Subscribe([&](const device::audio::PlaybackEvent&) {
    heard.Raise();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  });
  bar->StartTestTone();
  heard.Wait();
  EXPECT_FALSE(bar->IsAudioEventUnderway());
}

TEST_F(TestTone, ReportsWhatGoesWrongWithThePlaybackDeviceInOneEvent) {
  const SimulatedProduct bar;
  sound.Fail("OpenPlayback", 1);
  EXPECT_EQ(Play(*bar), (Lines{"!failure 0 Failed to initialize playback device.", "-> Success"}));
  sound.Fail("Start", 1);
  EXPECT_EQ(Play(*bar), (Lines{"!failure 0 Failed to start playback device.", "-> Success"}));

  const Lines lost{"!failure 0 Media device not found.", "-> Success"};
  // The playback is lost as it starts. In this run the pause may simply run out, while the endless
  // pauses of the next one require the loss to cut the wait short.
  sound.OnStart([&] { sound.StopPlaybacks(false); });
  EXPECT_EQ(Play(*bar), lost);
  {
    const EndlessPauses endless;
    sound.OnStart([&] { sound.StopPlaybacks(true); });
    EXPECT_EQ(Play(*bar), lost);
  }
  // After four failures the device must be free to play again.
  sound.OnStart(nullptr);
  EXPECT_EQ(Play(*bar), Completed);
}

TEST_F(TestTone, IsCanceledByARestartOfTheDevice) {
  const SimulatedProduct bar;
  const AudioLog log(*bar);
  utilities::Signal restarted;
  // Holds the tone inside its start until the restart is done. Unlike a stop at this point, a
  // restart does cancel it.
  sound.OnStart([&] { restarted.Wait(); });
  bar->PlayTestTone(log.Callback());
  AwaitPlaybacks(1);
  bar->Start(false);
  restarted.Raise();
  EXPECT_EQ(log.Take(), Canceled);
  EXPECT_EQ(Play(*bar), Completed);
}

TEST_F(TestTone, IsCanceledByShutdownAndRefusedAfterIt) {
  const SimulatedProduct bar;
  const AudioLog log(*bar);
  const EndlessPauses endless;
  bar->PlayTestTone(log.Callback());
  AwaitPlaybacks(1);
  bar->Shutdown();
  // The playback is closed by the time Shutdown returns.
  EXPECT_FALSE(sound.Playbacks().at(0).open);
  EXPECT_EQ(log.Take(), Canceled);
  EXPECT_EQ(Play(*bar), Failure("ErrorNoActiveConnection", device::command::MakeNoConnectionResponse()->message));
}

TEST_F(TestTone, CamerasRefuseItAndCalibration) {
  for (const ProductType type : {ProductType::Visk8, ProductType::GenericUvc}) {
    const SimulatedProduct camera({.type = type});
    camera->StopTestTone();
    EXPECT_EQ(Play(*camera), Failure("ErrorUnsupportedCommand", "This device does not support audio playback."));
    const AudioLog log(*camera);
    camera->FastCalibrate(log.Callback());
    EXPECT_EQ(log.Take(), Failure("ErrorUnsupportedCommand", "This device does not support audio calibration."));
  }
}

// The fake sound system belongs to the base class, so it is in place before the bench and outlives
// it.
class UsbTestTone : public TestTone {
 protected:
  static FakeDevnode Stale(const char* instanceId) { return {.info = {instanceId, "QORB5"}}; }

  UsbBench bench{{.productId = 2}};
};

TEST_F(UsbTestTone, PlaysOnTheEndpointOfItsOwnDevice) {
  Device& bar = bench.Start();
  // Two decoys: the default output of another container, and a capture endpoint of the right one.
  // The tone must pass over both.
  sound.AddEndpoint({L"other", {.data1 = 0xBAD}, AudioFlow::Render, true});
  sound.AddEndpoint({L"microphone", bench.container, AudioFlow::Capture, true});
  sound.AddEndpoint({L"speaker", bench.container});
  EXPECT_EQ(Play(bar), Completed);
  EXPECT_EQ(sound.Playbacks().at(0).endpointId, L"speaker");

  EXPECT_FALSE(bar.IsDefaultAudioDevice());
  // The microphone is the default input already, so a default output in the same container
  // completes the pair.
  sound.AddEndpoint({L"line out", bench.container, AudioFlow::Render, true});
  EXPECT_TRUE(bar.IsDefaultAudioDevice());
}

TEST_F(UsbTestTone, AMissingEndpointFailsWithWhatTheCleanUpCameTo) {
  Device& bar = bench.Start();
  // The clean-up runs within the failed play, and its result becomes part of the message. The play
  // fails even after a removal, and the user is asked to try again.
  const auto missing = [](const std::string& advice) {
    return Failure("ErrorMediaDevice",
                   "Media device not found. - (QORB media devnode removal message: " + advice + ")");
  };
  EXPECT_EQ(Play(bar), missing("media devnode not found."));
  sound.AddDevnode(Stale("a"));
  EXPECT_EQ(Play(bar), missing("media devnode removed - please try playing again."));
  sound.AddDevnode({.info = {"b", "QORB5"}, .needsReboot = true});
  EXPECT_EQ(Play(bar), missing("reboot required."));
  sound.AddDevnode({.info = {"c", "QORB5"}, .removalError = 5});
  EXPECT_EQ(Play(bar), missing("access denied - admin mode required."));
  // Without a count, the call goes on failing for the rest of the test.
  sound.Fail("CreateDevnodeSet");
  EXPECT_EQ(Play(bar), missing("remove failed."));
  EXPECT_EQ(Await([&](auto done) { bar.PlayTestTone(done); })->detail, "Command: play");
}

TEST_F(UsbTestTone, AStartCleansUpOnlyWhenAllowedAndTheEndpointIsMissing) {
  sound.AddDevnode(Stale("a"));
  Device& bar = bench.Start();
  // The first start did not allow a clean-up, so the devnode is still there for the second one.
  EXPECT_EQ(sound.Changes(), Lines{});
  bar.Start(true);
  EXPECT_EQ(sound.Changes(), (Lines{"a", "rescan"}));

  sound.AddDevnode(Stale("b"));
  sound.AddEndpoint({L"speaker", bench.container});
  bar.Start(true);
  // The endpoint is present now, so "b" stays although the start allows its removal.
  EXPECT_EQ(sound.Changes(), (Lines{"a", "rescan"}));
}

TEST_F(UsbTestTone, WithoutASoundSystemTheDeviceStartsAndNothingIsRemoved) {
  sound.AddDevnode(Stale("a"));
  sound.Fail("OpenContext");
  Device& bar = bench.Start();
  bar.Start(true);
  EXPECT_FALSE(bar.IsDefaultAudioDevice());
  EXPECT_EQ(Play(bar), Failure("ErrorMediaDevice", "Failed to initialize playback device."));
  // A sound system that cannot be opened does not prove that the endpoint is missing, so neither
  // the allowed start nor the failed play removes the devnode.
  EXPECT_EQ(sound.Changes(), Lines{});
}

}  // namespace
}  // namespace zelmar::test
