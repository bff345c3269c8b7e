#include <stdexcept>
#include <thread>

#include <gmock/gmock.h>

#include "Device/BuiltInCommands.h"
#include "Device/File/TransferAgent.h"
#include "support/Channels/FileStoreChannel.h"
#include "support/Channels/ScriptedChannel.h"
#include "support/Hex.h"
#include "support/Pattern.h"
#include "support/Peers/FakeFileStore.h"
#include "support/Services/ShortenedClock.h"

namespace zelmar::device::file {
namespace {

using namespace std::chrono_literals;
using command::ResponsePtr;
using test::Hex;
using test::Pattern;
using testing::ElementsAre;
using utilities::Bytes;
using Steps = std::vector<std::string>;

constexpr FileId File = 0x0302;
constexpr std::size_t Block = 65536;

Steps Repeat(std::size_t count, const char* step, const Steps& before = {}, const Steps& after = {}) {
  Steps steps = before;
  steps.insert(steps.end(), count, step);
  steps.insert(steps.end(), after.begin(), after.end());
  return steps;
}

class ClassicTransfer : public testing::Test {
 protected:
  ClassicTransfer() { Use(std::make_shared<test::FileStoreChannel>(store_)); }

  void Use(const std::shared_ptr<protocol::channel::Facade>& channel) {
    channel->SetName("file-transfer");
    agent_.AddChannel("hid", channel);
  }

  // A device that gives these replies, one for each read, and then none.
  std::shared_ptr<test::ScriptedChannel> Script(const std::vector<Bytes>& replies) {
    const auto channel = std::make_shared<test::ScriptedChannel>();
    for (const Bytes& reply : replies) {
      channel->QueueReply(reply);
    }
    Use(channel);
    return channel;
  }

  static Bytes Status(std::uint8_t status) { return {2, 0, 0, 3, 2, 0, 1, status}; }

  // Every time, or only that time.
  void Refuse(const std::string& refused, std::uint8_t status, int time = 0) {
    store_->OnStep([=](const std::string& step, int count) {
      return step == refused && (time == 0 || count == time) ? std::optional(status) : std::nullopt;
    });
  }

  TransferWatcher Watcher(std::size_t cancelAfterReports = SIZE_MAX) {
    return {.onProgress = [this](std::uint8_t percent) { progress_.push_back(percent); },
            .isCanceled = [this, cancelAfterReports] { return progress_.size() >= cancelAfterReports; }};
  }

  const std::shared_ptr<test::FakeFileStore> store_ = std::make_shared<test::FakeFileStore>();
  TransferAgent agent_{BuiltInCommands(), std::make_shared<firmware::Firmware>()};
  std::vector<int> progress_;
};

TEST_F(ClassicTransfer, SendsTheRequestsOfAWriteAReadAndADelete) {
  const Bytes ask = Hex("02 0000 0302 00 00");
  const Bytes close = Hex("01 0500 0302 00 00");

  auto channel = Script({Status(1), Status(6), Status(8)});
  EXPECT_TRUE(agent_.WriteFile(File, Hex("aa bb"))->Ok());
  EXPECT_THAT(channel->Requests(), ElementsAre(Hex("01 0100 0302 01 00"), ask, Hex("00 0000 0302 00 02 aabb"),
                                               Hex("01 0400 0302 00 00"), ask, close, ask));

  channel = Script({Status(2), Hex("00 0100 0302 00 02 6869"), Status(12), Status(8)});
  EXPECT_EQ(agent_.ReadFile(File)->text, "hi");
  EXPECT_THAT(channel->Requests(), ElementsAre(Hex("01 0200 0302 01 00"), ask, ask, close, ask));

  channel = Script({Hex("03 0000 0000 00 80"), Status(255), Status(14)});
  EXPECT_TRUE(agent_.DeleteFile(File)->Ok());
  EXPECT_THAT(channel->Requests(),
              ElementsAre(Hex("03 0000 0000 00 00"), Hex("03 0100 0000 00 00"), Hex("01 0700 0302 01 00"), ask, ask));
}

TEST_F(ClassicTransfer, FilesComeBackAsTheyWereWritten) {
  for (const std::size_t size : {1, 55, 56, 57, 112}) {
    const ResponsePtr written = agent_.WriteFile(File, Pattern(size));
    EXPECT_EQ(written->message, "Success");
    const ResponsePtr read = agent_.ReadFile(File);
    EXPECT_TRUE(read->Ok());
    EXPECT_EQ(utilities::ToBytes(read->text), Pattern(size));
    EXPECT_EQ(read->integer, 1);
  }
}

TEST_F(ClassicTransfer, ALargeFileGoesInBlocksThatReportProgress) {
  const Bytes contents = Pattern(3 * Block + 1);
  agent_.SetFirmware(std::make_shared<firmware::Firmware>(firmware::Firmware{.productType = ProductType::Qorb7}));
  const test::PauseRecorder pauses;
  EXPECT_TRUE(agent_.WriteFile(File, contents, Watcher())->Ok());
  EXPECT_TRUE(store_->Get(File) == contents);
  EXPECT_EQ(store_->Steps(), Repeat(4, "block", {"open-write"}, {"close"}));
  EXPECT_THAT(progress_, ElementsAre(25, 50, 75, 100));
  EXPECT_EQ(pauses.Count(300ms), 4U);
}

TEST_F(ClassicTransfer, AFailedBlockEndsTheWriteAndIsNotResent) {
  for (const auto& [status, code] : {std::pair{7, 7}, {200, 499}, {0, 499}}) {
    const auto store = std::make_shared<test::FakeFileStore>();
    store->OnStep([refusal = status](const std::string& step, int count) {
      return step == "block" && count == 2 ? std::optional<std::uint8_t>(refusal) : std::nullopt;
    });
    Use(std::make_shared<test::FileStoreChannel>(store));
    const ResponsePtr response = agent_.WriteFile(File, Pattern(3 * Block));
    EXPECT_EQ(response->code, code);
    EXPECT_EQ(response->message, "Failed to write file contents.");
    EXPECT_THAT(store->Steps(), ElementsAre("open-write", "block", "block", "cancel", "transfer-status"));
    EXPECT_FALSE(store->Get(File));
  }
}

TEST_F(ClassicTransfer, ABlockThatStaysBusyIsPassed) {
  Refuse("block", 255, 1);
  EXPECT_TRUE(agent_.WriteFile(File, Pattern(Block + 1), Watcher())->Ok());
  EXPECT_TRUE(store_->Get(File) == Pattern(Block + 1));
  EXPECT_THAT(progress_, ElementsAre(100));
}

TEST_F(ClassicTransfer, AFileOfOneBlockIsResentAfterAPause) {
  Refuse("block", 7, 1);
  const test::PauseRecorder pauses;
  EXPECT_TRUE(agent_.WriteFile(File, Pattern(100))->Ok());
  EXPECT_EQ(store_->Get(File), Pattern(100));
  EXPECT_EQ(pauses.Count(200ms), 1U);
}

TEST_F(ClassicTransfer, ACancelEndsThatWriteAfterOneRun) {
  for (const std::size_t size : {Block, 3 * Block}) {
    progress_.clear();
    EXPECT_EQ(agent_.WriteFile(File, Pattern(size), Watcher(1))->code, 432);
  }
  EXPECT_THAT(store_->Steps(), ElementsAre("open-write", "block", "cancel", "transfer-status", "open-write", "block",
                                           "cancel", "transfer-status"));
  EXPECT_TRUE(agent_.WriteFile(File, Pattern(10))->Ok());
}

TEST_F(ClassicTransfer, AMissingFileIsReportedDespiteTheCloseThatFollows) {
  const ResponsePtr response = agent_.ReadFile(File);
  EXPECT_EQ(response->code, 3);
  EXPECT_EQ(response->message, "Failed to open file for read.");
  EXPECT_EQ(store_->Steps(), Repeat(6, "open-read", {}, {"cancel", "transfer-status", "close"}));
}

TEST_F(ClassicTransfer, ABusyOrSilentDeviceIsSentNoCancel) {
  Refuse("open-write", 10);
  EXPECT_EQ(agent_.WriteFile(File, Pattern(1))->code, 10);
  EXPECT_EQ(store_->Steps(), Repeat(6, "open-write"));

  const auto silent = Script({});
  const test::PauseRecorder pauses;
  EXPECT_EQ(agent_.WriteFile(File, Pattern(1))->code, 11);
  EXPECT_EQ(silent->Requests().size(), 6U * (1 + 5));
  EXPECT_EQ(pauses.Count(500ms), 6U * 4 + 5);
}

TEST_F(ClassicTransfer, AReadThatBreaksOffIsNotResumedMidFile) {
  Bytes full = Hex("00 0100 0302 00 38");
  full.resize(63, 'x');
  Script({Status(2), full, Hex("00 0200 0302 00 00"), Hex("00 0100 0302 00 01 79"), Status(12), Status(8)});
  const ResponsePtr response = agent_.ReadFile(File);
  EXPECT_EQ(response->code, 13);
  EXPECT_EQ(response->message, "Failed to read file contents.");
  EXPECT_EQ(response->text, "");
}

TEST_F(ClassicTransfer, AReadStopsAtTheSizeWanted) {
  store_->Put(File, Pattern(300));
  const ResponsePtr response = agent_.RunSequence(
      {.fileId = File}, {}, [](FileOperations& file) { EXPECT_TRUE(file.OpenFileForRead() && file.ReadPayload(120)); });
  EXPECT_EQ(response->payload, Pattern(120));
  EXPECT_EQ(response->integer, 0);
}

TEST_F(ClassicTransfer, WritesAreHeldToTheTotalSizeAndScaled) {
  const FileTarget target{.fileId = File, .totalSize = 1000, .scale = {.step = 2, .span = 96}};
  const auto write = [&](const std::vector<std::size_t>& sizes) {
    progress_.clear();
    return agent_.RunSequence(target, Watcher(), [&](FileOperations& file) {
      file.OpenFileForWrite();
      if (std::ranges::all_of(sizes, [&](std::size_t size) { return file.WritePayload(Pattern(size)); })) {
        file.CloseFile();
      }
    });
  };
  EXPECT_EQ(write({600})->status, "ErrorStreamWriteIncomplete");
  EXPECT_THAT(progress_, ElementsAre(2, 57, 59));
  EXPECT_TRUE(write({600, 600})->Ok());
  EXPECT_THAT(progress_, ElementsAre(2, 57, 96, 98));
  EXPECT_EQ(store_->Get(File)->size(), 1000U);
  EXPECT_EQ(write({1000, 10})->status, "ErrorWritePastEndOfFile");
  EXPECT_EQ(agent_.WriteFile(File, {})->code, 442);
}

TEST_F(ClassicTransfer, DeletingNothingSucceedsButABusyDeviceRefuses) {
  EXPECT_TRUE(agent_.DeleteFile(File)->Ok());
  EXPECT_EQ(store_->Steps(), Repeat(6, "delete", {"transfer-status"}));

  Refuse("delete", 16);
  EXPECT_EQ(agent_.DeleteFile(File)->message, "Failed to delete file.");

  store_->Put(File, {1});
  Refuse("transfer-status", 0x81);
  EXPECT_EQ(agent_.DeleteFile(File)->status, "ErrorDeleteFile");
  EXPECT_TRUE(store_->Get(File));
}

TEST_F(ClassicTransfer, AFailedCloseFailsTheWrite) {
  Refuse("close", 9);
  const ResponsePtr response = agent_.WriteFile(File, Pattern(10));
  EXPECT_EQ(response->code, 9);
  EXPECT_EQ(response->message, "Failed to close file.");
  EXPECT_EQ(store_->Steps(), Repeat(6, "close", {"open-write", "block"}, {"cancel", "transfer-status"}));
}

TEST_F(ClassicTransfer, AFaultyChannelGivesAResponseAndIsLeftUnlocked) {
  const auto channel = Script({});
  channel->RefuseWrites();
  EXPECT_EQ(agent_.WriteFile(File, Pattern(1))->code, 421);

  channel->ThrowOn(test::ScriptedChannel::Step::Write, std::make_exception_ptr(42));
  EXPECT_EQ(agent_.ReadFile(File)->status, "ErrorUnknown");
  EXPECT_FALSE(channel->IsLocked());

  agent_.SetChannels({});
  EXPECT_EQ(agent_.DeleteFile(File)->status, "ErrorUnsupportedCommand");
}

TEST_F(ClassicTransfer, TransfersFromSeveralThreadsDoNotMix) {
  {
    std::vector<std::jthread> writers;
    for (FileId id = 1; id <= 4; ++id) {
      writers.emplace_back([this, id] { EXPECT_TRUE(agent_.WriteFile(id, Pattern(100 * id))->Ok()); });
    }
  }
  for (FileId id = 1; id <= 4; ++id) {
    EXPECT_EQ(store_->Get(id), Pattern(100 * id));
  }
}

TEST_F(ClassicTransfer, ShutdownCancelsALongWrite) {
  const TransferWatcher watcher{.onProgress = [this](std::uint8_t) { agent_.Shutdown(); }};
  EXPECT_EQ(agent_.WriteFile(File, Pattern(2 * Block), watcher)->code, 432);
  EXPECT_THAT(store_->Steps(), ElementsAre("open-write", "block", "cancel", "transfer-status"));
  EXPECT_EQ(agent_.ReadFile(File)->status, "ErrorNoActiveConnection");
}

TEST_F(ClassicTransfer, ShutdownLetsAShortWriteFinish) {
  store_->OnStep([this](const std::string&, int) {
    agent_.Shutdown();
    return std::nullopt;
  });
  EXPECT_TRUE(agent_.WriteFile(File, Pattern(80))->Ok());
  EXPECT_EQ(store_->Get(File), Pattern(80));
}

}  // namespace
}  // namespace zelmar::device::file
