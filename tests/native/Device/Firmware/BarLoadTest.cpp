/*
 * Runs firmware loads against a simulated audio bar and checks the commands it receives, the
 * progress published and the outcome. FlashBench attaches a fake flash and a fake file store
 * before the device starts, and RunningLoad carries a load while the test waits, cancels, unplugs
 * or shuts down. Hooks on flash commands, USB transfers and file steps set the moment at which
 * something goes wrong. Two phases behave differently throughout: the delivery up to the copy, and
 * the wait after the reset until the bar is back.
 */
#include <gmock/gmock.h>

#include "Utilities/Signal.h"
#include "native/Device/Firmware/RunningLoad.h"
#include "native/Device/UsbBench.h"
#include "support/Channels/ScriptedConnection.h"
#include "support/Hex.h"
#include "support/Peers/FakeFileStore.h"
#include "support/Peers/FakeFlash.h"
#include "support/Services/ShortenedClock.h"

namespace zelmar::test {
namespace {

using namespace std::chrono_literals;
using device::firmware::LoadEvent;
using testing::ElementsAre;
using utilities::Bytes;
using Lines = std::vector<std::string>;

const AudioBarModel Qorb7{.productId = 1};
const AudioBarModel Qorb5{.productId = 2};
// One below 0.10.192788, the lowest version that ALaterQorb9TakesItsImageAsAFile loads through the
// file store, so this bar still gets its image block by block.
const AudioBarModel EarlyQorb9{.productId = 3, .version = {0, 10, 192787}};

// Two full blocks of 65,536 bytes and one byte more, so the third block holds a single byte and
// needs a single packet.
constexpr std::size_t ThreeBlocks = 131'073;
// The second byte tells the commands apart. In the erases and block writes below, the fourth byte
// runs from 84 for the first block to 86 for the third. The sixth byte of an erase or a copy holds
// the number of blocks, here one, and is zero in an erase that is not a full one.
constexpr char EraseOne[] = "01 00 00 84 00 01 00";
constexpr char WriteFirst[] = "01 01 00 84 00 00 00";
constexpr char CopyOne[] = "01 02 00 00 00 01 00";
constexpr char Reset[] = "01 03 00 00 00 00 00";
constexpr char Cancel[] = "01 04 00 00 00 00 00";
constexpr char CancelStatus[] = "01 05 00 00 00 00 00";

struct FlashBench : UsbBench {
  explicit FlashBench(const AudioBarModel& model) : UsbBench(model) {
    bar->Attach(FakeAudioBar::Port::FirmwareLoad, flash);
    bar->Attach(FakeAudioBar::Port::FileTransfer, files);
    Start();
  }

  RunningLoad Load(std::size_t size = 300, RunningLoad::Options options = {}) const {
    return {*device, MakePackage(size), options};
  }

  // Runs the action on the load's thread, at the first such command.
  void At(FakeFlash::Opcode opcode, const std::function<void()>& action) const {
    // The flag is shared because copies of the hook must agree on whether it has fired. It is set
    // before the action runs: an action may wait while a second load sends the same command, as in
    // ABarThatReturnsDuringItsCopyIsLoadedOnceMore, and must not be started again by it. Returning
    // true lets the command be accepted.
    flash->OnCommand([=, done = std::make_shared<bool>()](FakeFlash::Opcode command) {
      if (command == opcode && !std::exchange(*done, true)) {
        action();
      }
      return true;
    });
  }

  bool HasReceived(const std::string& request) const {
    return Eventually([&] { return std::ranges::count(flash->Requests(), request) > 0; });
  }

  bool BecomesFree() const {
    return Eventually([this] { return !device->IsUpdatingFirmware(); });
  }

  const std::shared_ptr<FakeFlash> flash = std::make_shared<FakeFlash>();
  const std::shared_ptr<FakeFileStore> files = std::make_shared<FakeFileStore>();
};

TEST(BarLoad, SendsTheExactRequestsAndIsCompleteOnlyWhenTheBarIsBack) {
  FlashBench bench(EarlyQorb9);
  const RunningLoad load = bench.Load(ThreeBlocks);
  ASSERT_TRUE(bench.HasReceived(Reset));
  // The first two blocks take 1171 packets each and the last byte takes one. This bar is erased
  // once, for all three blocks, before any data is sent, and the copy names the same three blocks.
  EXPECT_THAT(bench.flash->Requests(),
              ElementsAre("01 00 00 84 00 03 00", "data 1171", WriteFirst, "data 1171", "01 01 00 85 00 00 00",
                          "data 1", "01 01 00 86 00 00 00", "01 02 00 00 00 03 00", Reset));
  EXPECT_EQ(bench.flash->Contents(), MakePackage(ThreeBlocks));

  // The bar leaves only after the reset has been received. While it is away the percentage must go
  // on rising and the device must stay claimed. The new version is set before the bar is plugged
  // in, so that it is what the device finds on its return.
  bench.Vanish();
  ASSERT_TRUE(Eventually([&] { return bench.device->GetFirmwareLoadStatus().percent > 61; }));
  EXPECT_TRUE(bench.device->IsUpdatingFirmware());
  bench.bar->SetVersion({4, 5, 6});
  bench.PlugIn();

  EXPECT_EQ(load.Outcome(), "100 complete");
  const Lines events = load.Events();
  // Only the first nine events are compared, since the number of "resetting" events depends on how
  // long the bar stays away. The loading steps are one, two and three thirds of 80, rounded down
  // to 26, 53 and 80, and the percentage then falls back to 60 for the copy.
  EXPECT_THAT(
      std::span(events).first(9),
      ElementsAre("0 starting", "0 loading blocks", "26 loading blocks", "53 loading blocks", "80 loading blocks",
                  "60 copying blocks to primary memory", "60 resetting", "61 resetting", "62 resetting"));
  EXPECT_EQ(bench.device->GetFirmwareVersion(), "4.5.6");
}

TEST(BarLoad, EachProductErasesInItsOwnWay) {
  {
    FlashBench bench(Qorb7);
    EXPECT_EQ(bench.Load(65'537, {.reset = false}).Outcome(), DeliveredText);
    // A QORB7 is erased again before each block: the fourth byte moves from 84 to 85, while the
    // sixth stays at two, the size of the whole image in blocks.
    EXPECT_THAT(bench.flash->Requests(),
                ElementsAre("01 00 00 84 00 02 00", "data 1171", WriteFirst, "01 00 00 85 00 02 00", "data 1",
                            "01 01 00 85 00 00 00", "01 02 00 00 00 02 00"));
  }
  FlashBench bench(Qorb5);
  EXPECT_THAT(bench.Load(300, {.reset = false, .fullErase = false}).Events(),
              ElementsAre("0 starting", "0 loading blocks", "99 loading blocks", "99 copying blocks to primary memory",
                          DeliveredText));
  // Without a full erase, the QORB5 gets an erase whose block count is zero. Its 300 bytes fit in
  // six packets, and as no reset is asked for, the copy is the last command.
  EXPECT_THAT(bench.flash->Requests(), ElementsAre("01 00 00 84 00 00 00", "data 6", WriteFirst, CopyOne));
}

TEST(BarLoad, AnEraseThatFailsIsTriedAgainInFullAfterACancel) {
  FlashBench bench(Qorb5);
  bench.flash->Answer(FakeFlash::Erase, {0});
  EXPECT_EQ(bench.Load(300, {.fullErase = false}).Outcome(), "0 failure: Failed to erase block 0. ");
  EXPECT_THAT(bench.flash->Requests(),
              ElementsAre("01 00 00 84 00 00 00", Cancel, CancelStatus, EraseOne, Cancel, CancelStatus));
  // Each erase is given six status reads before it counts as failed, and each cancel is followed
  // by one read of its own, which makes 14. The second erase is a full one, and its failure ends
  // the load without a third attempt.
  EXPECT_EQ(bench.flash->StatusReads(), 6 + 1 + 6 + 1);
  EXPECT_FALSE(bench.device->IsUpdatingFirmware());
}

TEST(BarLoad, AnUnexpectedStatusPassesAnEraseAndAWriteButNotACopy) {
  const ScopedClockFactors hasty({.pause = 1.0 / 1000});
  const std::pair<const char*, std::string> cases[] = {
      {"04", DeliveredText},          {"68 01", DeliveredText},       {"05", "99" + CriticalFailure},
      {"00", "99" + CriticalFailure}, {"68", "99" + CriticalFailure},
  };
  FlashBench bench(Qorb7);
  bench.flash->Answer(FakeFlash::Erase, {9});
  bench.flash->Answer(FakeFlash::WriteBlock, {9});
  for (const auto& [report, outcome] : cases) {
    bench.flash->Answer(FakeFlash::Copy, Hex(report));
    const int readsBefore = bench.flash->StatusReads();
    // A reset is asked for just where the copy is expected to fail, so that finding the copy as
    // the last request proves that a failed copy is not followed by a reset. Reusing the bench
    // also shows that neither outcome keeps the device claimed.
    EXPECT_EQ(bench.Load(300, {.reset = outcome != DeliveredText}).Outcome(), outcome) << report;
    // The erase and the write never report what is expected and use up their six reads each, yet
    // the load goes on. Status 04 settles the copy at its first read, giving 13 reads; the other
    // reports are polled 101 times, giving 113. Of those, only 68 01 still counts as delivered at
    // the end.
    EXPECT_EQ(bench.flash->StatusReads() - readsBefore, 6 + 6 + (report == cases[0].first ? 1 : 101));
    EXPECT_EQ(bench.flash->Requests().back(), CopyOne);
  }
}

TEST(BarLoad, GivesTheBarItsTimeBeforeEachStatusRead) {
  const ScopedClockFactors hasty({.pause = 1.0 / 500});
  const std::pair<AudioBarModel, std::chrono::seconds> cases[] = {{Qorb7, 1s}, {EarlyQorb9, 2s}};
  for (const auto& [model, copyPause] : cases) {
    FlashBench bench(model);
    bench.flash->Answer(FakeFlash::WriteBlock, {9});
    bench.flash->Answer(FakeFlash::Copy, Hex("68 01"));
    // The recorder counts pauses by the length asked for, not by the shortened time really slept,
    // which is why the expectations below can name whole seconds while the clock runs 500 times
    // faster.
    const PauseRecorder pauses;
    EXPECT_EQ(bench.Load(65'537, {.reset = false}).Outcome(), DeliveredText);

    // The monitors and pollers pause too, but never this briefly.
    EXPECT_EQ(pauses.Count(20ms), 2U + 1);
    // The image has two blocks, and six status reads for each block's write leave five pauses
    // between them, so at least ten. Likewise the 101 reads of the copy have 100 pauses between
    // them. These are lower bounds because other threads may pause for the same lengths.
    EXPECT_GE(pauses.Count(100ms), 2U * 5);
    EXPECT_GE(pauses.Count(copyPause), 100U);
  }
}

TEST(BarLoad, ACancelEndsTheDeliveryAtTheNextBlock) {
  const std::pair<AudioBarModel, Lines> cases[] = {{Qorb5, {Cancel, CancelStatus}}, {Qorb7, {Reset}}};
  for (const auto& [model, farewell] : cases) {
    FlashBench bench(model);
    bench.At(FakeFlash::WriteBlock, [&] { bench.device->CancelFirmwareLoad(); });
    EXPECT_THAT(bench.Load(ThreeBlocks).Outcome(),
                testing::EndsWith(" failure: Firmware update cancelled by external actor."));
    const Lines requests = bench.flash->Requests();
    // The cancel comes while the first block is being written, after three requests: the erase,
    // the data and the write command. What follows is the farewell alone, with no data of the
    // second block: a QORB5 is sent a cancel and its status request, a QORB7 a reset.
    EXPECT_EQ(Lines(requests.begin() + 3, requests.end()), farewell);
    EXPECT_FALSE(bench.device->IsUpdatingFirmware());
  }
}

TEST(BarLoad, ACancelIsIgnoredDuringTheCopyAndEndsTheWaitAfterIt) {
  FlashBench bench(Qorb5);
  bench.At(FakeFlash::Copy, [&] { bench.device->CancelFirmwareLoad(); });
  // The recorder must exist before the load starts, or early events would be missed. More than two
  // "resetting" events show that the wait is under way, so the second cancel reaches that phase
  // and not the copy.
  const EventRecorder<LoadEvent> published(bench.device->Events().load);
  const RunningLoad load = bench.Load();
  ASSERT_TRUE(Eventually([&] { return std::ranges::count(published.Events(), "resetting", &LoadEvent::state) > 2; }));

  bench.device->CancelFirmwareLoad();
  EXPECT_EQ(load.Outcome(), AbandonedText);
  EXPECT_EQ(bench.flash->Requests().back(), Reset);
  EXPECT_FALSE(bench.device->IsUpdatingFirmware());
  // Abandoning the wait frees the device at once, but the bar has not come back from its reset, so
  // a new load is still turned away.
  EXPECT_THAT(bench.Load().Outcome(), testing::HasSubstr("Another firmware update")) << "It is still resetting.";
}

TEST(BarLoad, ADeliveryThatLosesItsLinkIsCalledOffWhenTheBarReturns) {
  FlashBench bench(EarlyQorb9);
  // The action holds the load's own thread until the status is final, so that the result has to
  // come from the news of the removal and not from a failed transfer. The device then stays
  // claimed, because the bar must be sent its cancel when it returns.
  bench.At(FakeFlash::Erase, [&] {
    bench.Unplug();
    EXPECT_TRUE(Eventually([&] { return IsFinal(bench.device->GetFirmwareLoadStatus()); }));
  });
  EXPECT_EQ(bench.Load().Outcome(), DisconnectedText);
  EXPECT_TRUE(bench.device->IsUpdatingFirmware());

  bench.PlugIn();
  ASSERT_TRUE(bench.BecomesFree());
  EXPECT_THAT(bench.flash->Requests(), ElementsAre(EraseOne, Cancel, CancelStatus));
}

// Unplugged once a block is written, the bar is found gone at the read of its status, and is called off all the same.
TEST(BarLoad, ADeliveryWhoseBarIsFoundGoneAtAStatusReadIsCalledOffWhenTheBarReturns) {
  const std::pair<AudioBarModel, Lines> cases[] = {{Qorb5, {Cancel, CancelStatus}}, {Qorb7, {Reset}}};
  for (const auto& [model, farewell] : cases) {
    SCOPED_TRACE(model.productId);
    FlashBench bench(model);
    bench.At(FakeFlash::WriteBlock, [&] { bench.Unplug(); });
    EXPECT_EQ(bench.Load().Outcome(), DisconnectedText);
    EXPECT_TRUE(bench.device->IsUpdatingFirmware());
    const std::size_t sent = bench.flash->Requests().size();

    // The removal has to be noticed before the bar is plugged in again. Otherwise the return might
    // not be seen as one, and the farewell counted from here would not be sent.
    ASSERT_TRUE(Eventually([&] { return !bench.device->IsConnected(); }));
    bench.PlugIn();
    ASSERT_TRUE(bench.BecomesFree());
    const Lines requests = bench.flash->Requests();
    EXPECT_EQ(Lines(requests.begin() + static_cast<std::ptrdiff_t>(sent), requests.end()), farewell);
  }
}

// A bar that is found gone at the read of its erase status is told nothing more: neither a cancel nor a second erase.
TEST(BarLoad, AnEraseWhoseBarIsFoundGoneIsNotTriedAgain) {
  for (const AudioBarModel& model : {Qorb5, EarlyQorb9}) {
    SCOPED_TRACE(model.productId);
    FlashBench bench(model);
    bench.At(FakeFlash::Erase, [&] {
      bench.Unplug();
      // The next write to the firmware collection, which only a load that goes on would make.
      bench.usb.At({.operation = "SetFeature", .where = L"col01"}, [] {});
    });
    EXPECT_EQ(bench.Load().Outcome(), DisconnectedText);
    // An empty call means that the hook on the next write never fired. The recorded requests alone
    // could not show this, since a write to an unplugged bar does not reach the fake flash.
    EXPECT_EQ(bench.usb.HookedCall(), "");
    const Lines requests = bench.flash->Requests();
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_TRUE(requests.front().starts_with("01 00 00 84 00")) << requests.front();
  }
}

// Unplugged at a write of its delivery, a bar ends with the failure of that write, which the system now refuses, before
// the news of the removal comes: at a packet of data, at the command that writes a block, at a QORB7's erase of its
// next block. It stays claimed, for the delivery to be called off when it is back. A later QORB9 ends with the failure
// of its file transfer, which leaves nothing to call off.
TEST(BarLoad, ABarUnpluggedAtAWriteOfItsDeliveryEndsWithTheFailureOfThatWrite) {
  // The count starts at one with the erase. On a QORB5, 1 + 310 + 1 = 312 is therefore the packet
  // numbered 310, as packets are numbered from zero, and 1 + 6 + 1 = 8 is the command that writes
  // a block of 300 bytes. On a QORB7, 1 + 1171 + 1 + 1 = 1174 is the erase before the second
  // block.
  const auto atWrite = [](std::size_t count) {
    return [count](FlashBench& bench) {
      bench.usb.At({.count = count, .operation = "SetFeature", .where = L"col01"}, [&bench] { bench.Unplug(); });
    };
  };
  // Returning no value leaves the step's usual answer in place. The image of 65,537 bytes
  // guarantees that there is a second file block to unplug at.
  const auto atSecondFileBlock = [](FlashBench& bench) {
    bench.files->OnStep([&bench](const std::string& step, int count) -> std::optional<std::uint8_t> {
      if (step == "block" && count == 2) {
        bench.Unplug();
      }
      return std::nullopt;
    });
  };
  struct Case {
    AudioBarModel model;
    std::size_t size;
    std::function<void(FlashBench&)> unplugAt;
    std::string outcome;
    bool claimed;
  };
  // The writes go to the firmware collection: the erase, the packets of a block, the command that writes it.
  const Case cases[] = {
      {Qorb5, ThreeBlocks, atWrite(1 + 310 + 1),
       "0 failure: The data channel rejected packet write on block 0 at packet 310.", true},
      {Qorb5, 300, atWrite(1 + 6 + 1),
       "0 failure: Failed to write block 0. Failed to write erase block packet to the channel.", true},
      {Qorb7, ThreeBlocks, atWrite(1 + 1171 + 1 + 1),
       "13 failure: Failed to erase block 3. Failed to write erase block packet to channel.", true},
      {{.productId = 3}, 65'537, atSecondFileBlock, "100 failure: Firmware file transfer failure.", false},
  };
  for (const auto& [model, size, unplugAt, outcome, claimed] : cases) {
    SCOPED_TRACE(outcome);
    FlashBench bench(model);
    // With the notifications held, the failed write is the first sign of the removal, so the
    // outcome is that of the write and not the one for a disconnected bar.
    bench.usb.HoldNotifications();
    unplugAt(bench);
    const RunningLoad load = bench.Load(size);
    EXPECT_EQ(load.Outcome(), outcome);
    EXPECT_EQ(load.Events().back(), outcome);
    EXPECT_EQ(bench.device->IsUpdatingFirmware(), claimed);
  }
}

TEST(BarLoad, ARefusedWriteFailsWithoutAWordToTheBar) {
  FlashBench bench(Qorb5);
  // The refused command is still recorded, so its being the last request proves that no cancel was
  // sent after it.
  bench.flash->OnCommand([](FakeFlash::Opcode command) { return command != FakeFlash::WriteBlock; });
  EXPECT_EQ(bench.Load().Outcome(),
            "0 failure: Failed to write block 0. Failed to write erase block packet to the channel.");
  EXPECT_EQ(bench.flash->Requests().back(), WriteFirst);
  EXPECT_TRUE(bench.device->GetFirmwareLoadStatus().flag);
}

TEST(BarLoad, ABarThatReturnsDuringItsCopyIsLoadedOnceMore) {
  FlashBench bench(Qorb5);
  const EventRecorder<LoadEvent> published(bench.device->Events().load);
  // The bar returns while the first load is still held at its copy. The action lets go once the
  // second load has sent its reset, so the first load ends as disconnected while the device stays
  // claimed for the second. The commands therefore appear twice, with a single reset at the end.
  bench.At(FakeFlash::Copy, [&] {
    bench.Replug();
    EXPECT_TRUE(bench.HasReceived(Reset));
  });
  EXPECT_EQ(bench.Load().Outcome(), DisconnectedText);
  EXPECT_TRUE(bench.device->IsUpdatingFirmware());

  bench.Replug();
  ASSERT_TRUE(bench.BecomesFree());
  EXPECT_EQ(Describe(published.Events().back()), "100 complete");
  EXPECT_THAT(bench.flash->Requests(),
              ElementsAre(EraseOne, "data 6", WriteFirst, CopyOne, EraseOne, "data 6", WriteFirst, CopyOne, Reset));
}

// However the system fails the transfers of a bar that has gone, its copy is not polled on: at once when the failure
// says that the device is not connected, at the news of the removal when it might be a refusal like any other. The news
// is held back, and let through at the fifth read, which only a copy that reads on reaches.
TEST(BarLoad, ABarUnpluggedInItsCopyIsPolledNoMoreAndIsLoadedAgainWhenBack) {
  constexpr std::int64_t NotConnected = 1167;
  constexpr std::int64_t GeneralFailure = 31;
  constexpr std::int64_t BadCommand = 22;
  for (const std::int64_t error : {NotConnected, GeneralFailure, BadCommand}) {
    SCOPED_TRACE(error);
    FlashBench bench(EarlyQorb9);
    const EventRecorder<LoadEvent> published(bench.device->Events().load);
    bench.usb.FailUnpluggedWith(error);
    bench.usb.HoldNotifications();
    bench.flash->Answer(FakeFlash::Copy, {5});
    bench.At(FakeFlash::Copy, [&] {
      bench.usb.At({.count = 5, .operation = "GetFeature", .where = L"col01"},
                   [&] { bench.usb.DeliverNotifications(); });
      bench.Unplug();
    });
    EXPECT_EQ(bench.Load().Outcome(), DisconnectedText);
    EXPECT_EQ(bench.usb.HookedCall().starts_with("GetFeature"), error != NotConnected);
    // These two are the reads of the erase and of the block write. The reads of the copy failed at
    // the unplugged bar and never reached the flash.
    EXPECT_EQ(bench.flash->StatusReads(), 2);
    EXPECT_TRUE(bench.device->IsUpdatingFirmware());

    // Back, it takes the load again, and is reset by it.
    const auto replug = [&] {
      bench.usb.DeliverNotifications();
      ASSERT_TRUE(Eventually([&] { return !bench.device->IsConnected(); }));
      bench.PlugIn();
      bench.usb.DeliverNotifications();
    };
    bench.flash->Answer(FakeFlash::Copy, {3});
    replug();
    ASSERT_TRUE(bench.HasReceived(Reset));
    bench.Unplug();
    replug();
    ASSERT_TRUE(bench.BecomesFree());
    EXPECT_EQ(Describe(published.Events().back()), "100 complete");
    EXPECT_THAT(bench.flash->Requests(),
                ElementsAre(EraseOne, "data 6", WriteFirst, CopyOne, EraseOne, "data 6", WriteFirst, CopyOne, Reset));
  }
}

// A bar is expected to leave as it resets, so its wait goes on until it is back, or until shutdown calls it off.
TEST(BarLoad, ABarUnpluggedInItsResetIsAwaitedUntilShutdown) {
  FlashBench bench(EarlyQorb9);
  bench.At(FakeFlash::Reset, [&] { bench.Unplug(); });
  const RunningLoad load = bench.Load();
  ASSERT_TRUE(load.Reaches("resetting"));
  ASSERT_TRUE(Eventually([&] { return !bench.device->IsConnected(); }));
  EXPECT_TRUE(bench.device->IsUpdatingFirmware());

  const ScopedClockFactors usual({});
  const auto start = std::chrono::steady_clock::now();
  bench.manager.reset();
  // The wait has to be interrupted in the middle of its pause: with the usual clock factors,
  // sleeping through one would already take longer than the second allowed here.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << "The reset wait pauses 3 s at a time.";
  EXPECT_EQ(load.Outcome(), AbandonedText);
}

TEST(BarLoad, AResetFromElsewhereDoesNotCompleteALoad) {
  FlashBench bench({.productId = 3});
  // The bar is reset through a property while the load is held at its copy. Coming back from that
  // reset frees the device, but it must not be taken for the load's own reset, so the load ends as
  // disconnected.
  bench.At(FakeFlash::Copy, [&] {
    EXPECT_TRUE(Set(*bench.device, "devadmin_reset", {0})->Ok());
    bench.Replug();
    EXPECT_TRUE(bench.BecomesFree());
  });
  EXPECT_EQ(bench.Load().Outcome(), DisconnectedText);
}

TEST(BarLoad, ShutdownCutsADeliveryShortButWaitsOutACopy) {
  for (const FakeFlash::Opcode stage : {FakeFlash::WriteBlock, FakeFlash::Copy}) {
    FlashBench bench(Qorb7);
    bench.flash->Answer(FakeFlash::Copy, Hex("68 01"));
    const ScopedClockFactors hasty({.pause = 1.0 / 500});
    utilities::Signal shuttingDown;
    bench.At(stage, [&] {
      bench.device->BeginShutdown();
      shuttingDown.Raise();
    });
    const auto start = std::chrono::steady_clock::now();
    const RunningLoad load = bench.Load(65'537);
    // The manager may go only after the hook has called BeginShutdown on the device, which the
    // hook still needs at that point.
    shuttingDown.Wait();
    bench.manager.reset();

    const bool copied = stage == FakeFlash::Copy;
    if (copied) {
      EXPECT_GE(std::chrono::steady_clock::now() - start, 100 * 1000ms / 500);
    }
    // The two blocks need two erases and two writes, four reads in all, before the 101 of the
    // copy. A shutdown at the first block write leaves just the reads of one erase and one write.
    // The lower bound on the time above is 100 pauses of 1 s at a 500th, that is 200 ms.
    EXPECT_EQ(bench.flash->StatusReads(), copied ? 4 + 101 : 2);
    EXPECT_EQ(bench.flash->Requests().back(), Reset);
    EXPECT_EQ(load.Outcome(), copied ? AbandonedText : "20 failure: Firmware update cancelled by external actor.");
  }
}

TEST(BarLoad, ALaterQorb9TakesItsImageAsAFile) {
  const device::firmware::Version versions[] = {{0, 10, 192788}, {0, 11, 0}, {1, 1, 9}};
  for (const auto& version : versions) {
    FlashBench bench({.productId = 3, .version = version});
    const RunningLoad load = bench.Load(65'537);
    ASSERT_TRUE(bench.HasReceived(Reset));
    // Cancelling after the reset ends the wait, since this bar is never unplugged and would not
    // return to complete the load.
    bench.device->CancelFirmwareLoad();
    EXPECT_THAT(load.Events(),
                testing::IsSupersetOf({"0 starting", "30 firmware file transfer", "60 firmware file transfer",
                                       "60 copying blocks to primary memory"}));
    // The image arrives under 0x0900, the id of the Data file FwUpdate. The flash sees no erase or
    // block write, only the copy of two blocks and the reset.
    EXPECT_EQ(bench.files->Get(0x0900), MakePackage(65'537));
    EXPECT_THAT(bench.flash->Requests(), ElementsAre("01 02 00 00 00 02 00", Reset));
  }
}

TEST(BarLoad, TheLatestQorb9IsResetByAProperty) {
  FlashBench bench({.productId = 3, .version = {1, 2, 0}});
  const RunningLoad load = bench.Load();
  ASSERT_TRUE(Eventually([&] { return !bench.Writes().empty(); }));
  const WireRequest reset = bench.Writes().front();
  EXPECT_THAT((std::vector{reset.category, reset.function}), ElementsAre(128, 2));
  EXPECT_THAT(bench.flash->Requests(), ElementsAre(CopyOne));
}

TEST(BarLoad, AFailedLoadAfterAGoodOneNeverSaysComplete) {
  FlashBench bench({.productId = 3});
  EXPECT_EQ(bench.Load(300, {.reset = false}).Outcome(), DeliveredText);
  // 300 zero bytes are not recognised as a package. The refusal is the single event, so nothing of
  // the earlier success is repeated.
  EXPECT_THAT(RunningLoad(*bench.device, Bytes(300), {}).Events(), ElementsAre(UnrecognizedText));

  bench.files->OnStep(
      [](const std::string& step, int) { return step == "close" ? std::optional<std::uint8_t>(9) : std::nullopt; });
  EXPECT_EQ(bench.Load().Outcome(), "100 failure: Firmware file transfer failure.");
  // The one copy belongs to the first load. A transfer that fails at its close must not go on to
  // the copy, even though it has reached 100 percent.
  EXPECT_THAT(bench.flash->Requests(), ElementsAre(CopyOne));
}

TEST(BarLoad, WhatAChannelThrowsEndsTheLoadAndFreesTheDevice) {
  const auto link =
      std::make_shared<ScriptedConnection>(device::ProductType::Qorb7, network::physical::ConnectionType::Usb);
  link->AddChannel("config");
  const auto channel = link->AddChannel("fw-load");
  Device bar(L"bar");
  bar.AddConnection(link);
  bar.Start(false);

  channel->ThrowOn(ScriptedChannel::Step::Read, std::make_exception_ptr(std::runtime_error("No reply.")));
  EXPECT_EQ(RunningLoad(bar, MakePackage(), {}).Outcome(), "100 failure: No reply.");
  // What is thrown need not be a std::exception. An int carries no text, so a general message
  // takes its place. That this second load runs at all shows that the first one released the
  // device.
  channel->ThrowOn(ScriptedChannel::Step::Read, std::make_exception_ptr(42));
  EXPECT_EQ(RunningLoad(bar, MakePackage(), {}).Outcome(), "100 failure: The firmware channel failed unexpectedly.");
  EXPECT_FALSE(channel->IsLocked());
  EXPECT_FALSE(bar.IsUpdatingFirmware());
}

}  // namespace
}  // namespace zelmar::test
