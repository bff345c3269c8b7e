/*
 * Checks the three ways in which a fast calibration runs: a fixed ramp that ignores the device's
 * answer, a bar that is followed through its polled status, and a hub that is asked for its state
 * in each cycle. A test prepares the answers of a simulated, benched or scripted product, starts
 * the calibration with a log as its listener, and compares the events and the response in order.
 * Where it matters, the writes that reached the product are compared too. Shortened or stretched
 * pauses decide whether a run ends by itself or is still waiting when a shutdown comes.
 */
#include <gmock/gmock.h>

#include "native/Device/Audio/AudioLog.h"
#include "native/Device/Audio/ScriptedProduct.h"
#include "native/Device/UsbBench.h"
#include "support/Hex.h"

namespace zelmar::test {
namespace {

using device::ProductType;
using utilities::Bytes;
using Lines = AudioLog::Lines;

const std::string Finished = "complete 100 Fast calibrate operation finished.";

// The log subscribes before the calibration starts, so that the first event is not missed, and
// Take waits for the response that ends the run.
Lines Calibrate(Device& device) {
  const AudioLog log(device);
  device.FastCalibrate(log.Callback());
  return log.Take();
}

Lines Underway(const std::vector<int>& percents) {
  Lines lines;
  for (const int percent : percents) {
    lines.push_back("fast-calibrate " + std::to_string(percent) + " Fast calibrate operation underway.");
  }
  return lines;
}

Lines Join(std::initializer_list<Lines> parts) {
  Lines lines;
  for (const Lines& part : parts) {
    lines.insert(lines.end(), part.begin(), part.end());
  }
  return lines;
}

// The category, function and payload of each write, in order.
std::vector<Bytes> WritesOf(const UsbBench& bench) {
  std::vector<Bytes> writes;
  for (const WireRequest& request : bench.Writes()) {
    writes.push_back(utilities::ByteWriter().U8(request.category).U8(request.function).Append(request.payload).Take());
  }
  return writes;
}

TEST(FastCalibration, RunsTheFixedRampWhateverTheDeviceAnswers) {
  UsbBench bench({.productId = 2});
  Device& bar = bench.Start();
  const Lines ramp = Join({{"FastTrainInProgress"},
                           Underway({0, 5, 11, 17, 23, 29, 35, 41, 47, 52, 58, 64, 70, 76, 82, 88, 94, 100}),
                           {Finished, "LocationCalibrationFinished", "-> Success"}});
  EXPECT_EQ(Calibrate(bar), ramp);
  EXPECT_EQ(WritesOf(bench), std::vector<Bytes>{Hex("05 0a 01")});

  // An error reply to the start changes nothing, because the ramp does not depend on the answer.
  bench.bar->OnRequest(5, 10, [](const WireRequest& request) { return ErrorReply(request, 0x80); });
  EXPECT_EQ(Calibrate(bar), ramp);
}

// Unlike an error reply, a start that never leaves the host ends the operation. No
// "FastTrainInProgress" precedes the failure, so that event stands for a start that was sent.
TEST(FastCalibration, FailsWhenTheStartWasNeverSent) {
  const SimulatedProduct tooOld({.type = ProductType::Qorb7, .version = {1, 0, 0}});
  EXPECT_EQ(Calibrate(*tooOld), Failure("ErrorUnsupportedCommand", "Unable to start fast calibration."));

  for (const ProductType product : {ProductType::Qorb5, ProductType::Qorb9}) {
    ScriptedProduct bar(product);
    bar.channel->RefuseWrites();
    EXPECT_EQ(Calibrate(bar.device), Failure("ErrorTransport", "Unable to start fast calibration."));
  }
}

// A simulated hub has nothing to start a calibration with, and refuses it: see the hub's own tests below.
TEST(FastCalibration, ReturnsAtOnceAndIsWokenByShutdown) {
  for (const ProductType type : {ProductType::Qorb5, ProductType::Qorb9}) {
    const SimulatedProduct product({.type = type, .name = "hub-1-0-a.json"});
    const AudioLog log(*product);
    // The longer pauses keep the calibration waiting until the shutdown below, which has to wake
    // it. How many steps were reported by then depends on timing, so just the last line is
    // compared.
    const ScopedClockFactors slow({.pause = 5});
    product->FastCalibrate(log.Callback());
    EXPECT_TRUE(product->IsAudioEventUnderway());
    product->Shutdown();
    EXPECT_THAT(log.Take().back(), testing::StartsWith("-> ErrorNoActiveConnection"));
  }
}

TEST(BarCalibration, EndsWithTheFirstIdleStatusAndRestoresABoostThatWasOn) {
  UsbBench bench({.productId = 3});
  Device& bar = bench.Start();
  // With 45 cycles at most, the first one reports 100 / 45 = 2 percent. An idle status then ends
  // the run without going through the rest.
  const Lines oneCycle = Join({Underway({2}), {Finished, "-> Success"}});
  EXPECT_EQ(Calibrate(bar), oneCycle);  // The boost cannot be read.
  bench.bar->SetValue(8, 71, {0});
  EXPECT_EQ(Calibrate(bar), oneCycle);
  bench.bar->SetValue(8, 71, {1});
  // The bar clears its own boost when the calibration starts, so the value to restore must have
  // been read before the start is sent.
  bench.bar->OnRequest(8, 10, [&](const WireRequest& request) {
    bench.bar->SetValue(8, 71, {0});
    return ValueReply(request, {1});
  });
  EXPECT_EQ(Calibrate(bar), oneCycle);
  // Three starts and a single restore, which comes last: a boost that was off or could not be read
  // is not written.
  EXPECT_EQ(WritesOf(bench), (std::vector{Hex("08 0a 01"), Hex("08 0a 01"), Hex("08 0a 01"), Hex("08 47 01")}));
}

TEST(BarCalibration, CompletesAfter45CyclesIfEitherStatusBitStaysSet) {
  for (const std::uint8_t bit : {0x80, 0x40}) {
    UsbBench bench({.productId = 3});
    Bytes status(16);
    // Either bit in byte 12 alone means that the bar is still busy. The status is set before the
    // device starts, so that no poll sees an idle bar.
    status[12] = bit;
    bench.bar->SetValue(128, 0, status);
    Device& bar = bench.Start();
    // The second poll shows that the first has been taken in.
    ASSERT_TRUE(Eventually([&] { return std::ranges::count(bench.bar->Requests(), 128, &WireRequest::category) > 1; }));

    const Lines lines = Calibrate(bar);
    // 45 underway lines, then the end and the response. Index 43 is cycle 44, which gives 4400 /
    // 45 = 97 percent. Running out of cycles counts as success here, unlike with the hub.
    ASSERT_EQ(lines.size(), 47U);
    EXPECT_EQ(Lines(lines.begin() + 43, lines.end()), Join({Underway({97, 100}), {Finished, "-> Success"}}));
  }
}

// The bar switches its boost off as it begins, and would keep it off.
TEST(BarCalibration, AShutdownSendsTheBoostRestoreOnceBeforeTheAgentStops) {
  struct Case {
    std::uint8_t boost;
    bool refused;
    std::ptrdiff_t restores;
  };
  // A refused restore is sent once and not repeated, and a boost that was off needs none.
  for (const Case& test : {Case{1, false, 1}, Case{1, true, 1}, Case{0, false, 0}}) {
    SCOPED_TRACE(testing::Message() << int{test.boost} << test.refused);
    UsbBench bench({.productId = 3});
    Bytes status(16);
    status[12] = 0x80;
    bench.bar->SetValue(128, 0, status);
    bench.bar->SetValue(8, 71, {test.boost});
    bench.bar->OnRequest(8, 10, [&](const WireRequest& request) {
      bench.bar->SetValue(8, 71, {0});
      return ValueReply(request, {1});
    });
    if (test.refused) {
      // Reads still give the boost as on, so that the calibration knows what to restore, while the
      // write is refused and the bar's value stays at 0.
      bench.bar->OnRequest(8, 71, [&](const WireRequest& request) {
        return request.isSet ? ErrorReply(request, 0x80) : ValueReply(request, {test.boost});
      });
    }
    Device& bar = bench.Start();
    const AudioLog log(bar);
    const EventRecorder<device::audio::PlaybackEvent> playback(bar.Events().playback);
    bar.FastCalibrate(log.Callback());
    // The first playback event comes after the start, so the shutdown falls into a calibration
    // that has something to restore.
    ASSERT_TRUE(playback.WaitForCount(1));

    // Dropping the manager shuts the device down. The restore has to be written while the
    // connection can still carry it.
    bench.manager.reset();
    EXPECT_THAT(log.Take().back(), testing::StartsWith("-> ErrorNoActiveConnection"));
    EXPECT_EQ(std::ranges::count(WritesOf(bench), Hex("08 47 01")), test.restores);
    EXPECT_EQ(bench.bar->GetValue(8, 71),
              Bytes{test.restores == 1 && !test.refused ? std::uint8_t{1} : std::uint8_t{0}});
  }
}

class HubCalibration : public testing::Test {
 protected:
  // Tells the start, a set without payload, from the status reads, which the tests answer
  // differently.
  static bool IsStart(const WireRequest& request) {
    return request.category == 0 && request.function == 13 && request.isSet && request.payload.empty();
  }

  // The hub gives these states in turn, and then keeps to the last.
  Lines Follow(const std::vector<Bytes>& states) {
    // The start does not use up a state, so the first state answers the first status read. With
    // {1} and {4}, the reads give 1, 4, 4 and so on.
    hub.Answer([states, next = std::size_t{0}](const WireRequest& request) mutable {
      return ValueReply(request, IsStart(request) ? Bytes{} : states[std::min(next++, states.size() - 1)]);
    });
    return Calibrate(hub.device);
  }

  const Lines started{"FastTrainInProgress", "fast-calibrate 0 Fast calibrate operation started."};
  ScriptedProduct hub{ProductType::VexaHub};
};

// Whether the shutdown comes while the start is under way or while the calibration waits for the next status, the
// caller hears of the shutdown.
TEST_F(HubCalibration, AShutdownEndsItWhereverItIs) {
  for (const bool duringStart : {false, true}) {
    SCOPED_TRACE(duringStart);
    // A shutdown ends the use of a device, so each round needs its own and not the fixture's hub.
    ScriptedProduct product(ProductType::VexaHub);
    product.Answer([&](const WireRequest& request) {
      // Here the shutdown begins inside the reply to the start. The start still succeeds and its
      // two lines are reported before the failure.
      if (IsStart(request) && duringStart) {
        product.device.BeginShutdown();
      }
      return ValueReply(request, IsStart(request) ? Bytes{} : Bytes{2});
    });
    const AudioLog log(product.device);
    const EventRecorder<device::audio::PlaybackEvent> playback(product.device.Events().playback);
    // State 2 keeps the calibration running, and the longer pauses leave it waiting when the
    // shutdown comes.
    const ScopedClockFactors slow({.pause = 5});
    product.device.FastCalibrate(log.Callback());
    ASSERT_TRUE(playback.WaitForCount(1));
    product.device.Shutdown();
    EXPECT_EQ(log.Take(),
              Join({started, Failure("ErrorNoActiveConnection", "The current device has no active connection.")}));
  }
}

TEST_F(HubCalibration, FollowsTheStateThatTheHubReports) {
  const Lines finished{Finished, "FastTrainFinished", "-> Success"};
  // A cycle reports cycle * 100 / 120, rounded down: 0, 1 and 2 percent for the first three. State
  // 3 then finishes the run.
  EXPECT_EQ(Follow({{1}, {2}, {2}, {3}}), Join({started, Underway({0, 1, 2}), finished}));
  // States 0 and 9 report nothing but still use up cycles, so state 2 in the fourth gives 400 /
  // 120 = 3 percent. A 0 after that means that the hub is done.
  EXPECT_EQ(Follow({{0}, {9}, {0}, {2}, {0}}), Join({started, Underway({3}), finished}));
  EXPECT_EQ(Follow({{1}, {4}}), Join({started, Underway({0}), Failure("ErrorRead", "Fast calibration failed.")}));
  // The reply must be one byte long: two bytes are an error, although 3 alone would finish the
  // run.
  EXPECT_EQ(Follow({{3, 3}}), Join({started, Failure("ErrorRead", "Unable to read fast calibration status.")}));
}

TEST_F(HubCalibration, TimesOutAfter120Cycles) {
  const ScopedClockFactors quick({.pause = 1.0 / 1000});
  const Lines lines = Follow({{2}});
  // Two lines for the start, 120 for the cycles and two for the failure. Index 121 is therefore
  // the last cycle, at 100 percent.
  ASSERT_EQ(lines.size(), 124U);
  EXPECT_EQ(Lines(lines.begin() + 121, lines.end()),
            Join({Underway({100}), Failure("ErrorRead", "Fast calibration did not complete before timing out.")}));
}

TEST_F(HubCalibration, PassesOnTheStatusOfARequestThatTheHubRefuses) {
  // The expected status is taken from a real refused get, so the test holds whatever that status
  // is called.
  const std::string refused = Get(hub.device, "fast_calibration")->status;
  EXPECT_EQ(Calibrate(hub.device), Failure(refused, "Unable to start fast calibration."));
  hub.Answer([](const WireRequest& request) {
    return IsStart(request) ? ValueReply(request, {}) : ScriptedProduct::Refusal(request);
  });
  EXPECT_EQ(Calibrate(hub.device), Join({started, Failure(refused, "Unable to read fast calibration status.")}));
}

}  // namespace
}  // namespace zelmar::test
