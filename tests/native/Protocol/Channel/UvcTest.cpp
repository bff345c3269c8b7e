#include "Protocol/Channel/Uvc.h"

#include <gmock/gmock.h>

#include <chrono>

#include "Utilities/ByteWriter.h"
#include "Utilities/Format.h"
#include "support/Hex.h"
#include "support/Peers/FakeCamera.h"
#include "support/Services/ShortenedClock.h"

namespace zelmar::protocol::channel {
namespace {

using namespace std::chrono_literals;
using camera::FirmwareStep;
using test::FakeCamera;
using test::Hex;
using testing::ElementsAre;
using testing::FieldsAre;
using testing::IsEmpty;
using testing::Optional;
using utilities::Bytes;
using utilities::ByteWriter;
using utilities::ToBytes;

struct Rig {
  explicit Rig(const char* name = "", test::FakeCameraOptions options = {})
      : camera(std::make_shared<FakeCamera>(std::move(options))),
        uvc(std::make_shared<network::transport::UvcChannel>(camera->UsbDevice().video->device,
                                                             network::physical::UsbProductId{})) {
    uvc.SetName(name);
  }

  bool WriteStep(FirmwareStep step, std::optional<Bytes> record = {}) {
    return uvc.Write(std::make_shared<camera::FirmwarePacket>(0, static_cast<std::uint8_t>(step),
                                                              record ? utilities::Share(*record) : nullptr));
  }

  ReplyResult ReadResult() { return camera::Packet().ParseReply(uvc.Read()); }

  std::shared_ptr<FakeCamera> camera;
  Uvc uvc;
};

Bytes Block(std::uint8_t type, std::uint32_t offset, std::uint32_t total, std::uint32_t length, std::string_view data) {
  return ByteWriter().U8(type).U32Le(offset).U32Le(total).U32Le(length).Append(data).Take();
}

Bytes Header(std::uint32_t size, std::uint32_t crc) {
  return ByteWriter().Append(Block(1, 0, 8, 8, "")).U32Le(size).U32Le(crc).Take();
}

TEST(UvcTest, ReadsAnObjectOnlyIfItFitsAndArrivesWhole) {
  const Bytes header = Header(9, 0xCBF43926);  // Of "123456789".
  const Bytes first = Block(0, 0, 9, 8, "12345678");
  const Bytes last = Block(7, 8, 9, 1, "9");
  const Bytes notReady = Block(2, 0, 0, 999, "");
  const struct {
    const char* what;
    std::vector<Bytes> blocks;
    bool ok = false;
  } cases[] = {
      {"with waits", {header, notReady, first, notReady, Block(0, 8, 9, 0, ""), last}, true},
      {"empty", {Header(0, 0), Block(4, 0, 0, 0, "")}, true},
      {"empty with a CRC", {Header(0, 1)}},
      {"no header", {notReady, header, first, last}},
      {"larger than the destination", {Header(10, 0x261DAEE5), first, Block(0, 8, 10, 2, "90")}},
      {"more than announced", {header, first, Block(0, 8, 9, 2, "90")}},
      {"longer than a block", {header, Block(0, 0, 9, 9, "12345678")}},
      {"damaged", {header, first, Block(0, 8, 9, 1, "0")}},
      {"ended early", {header, first, Block(3, 0, 0, 0, ""), last}},
      {"at its total early", {header, Block(0, 0, 8, 8, "12345678"), last}},
      {"error", {header, first, Block(4, 8, 9, 1, "9")}},
      {"never ready", {header, first, notReady}},
      {"empty blocks for ever", {header, Block(0, 0, 9, 0, "")}},
  };
  for (const auto& [what, blocks, ok] : cases) {
    const test::ScopedClockFactors patience({.timeout = ok ? 10 : 0.01});
    Rig rig("", {.blockSize = 21});
    rig.camera->ScriptBlocks(blocks);
    Bytes destination(9);
    EXPECT_EQ(rig.uvc.ReadData(39, destination), ok) << what;
  }
}

TEST(UvcTest, StopsAtACommandThatTheCameraRejectsOrDoesNotRepeat) {
  Bytes destination(64);
  Rig rejecting;
  rejecting.camera->SetUnit(23, 4, {1});
  EXPECT_FALSE(rejecting.uvc.ReadData(39, destination));
  EXPECT_THAT(rejecting.camera->TakeRequests(), ElementsAre("23.5=0000000000", "23.4?1"));

  Rig forgetful;
  forgetful.camera->OnRequest([&](const std::string&) { forgetful.camera->SetUnit(23, 5, Bytes(5)); });
  EXPECT_FALSE(forgetful.uvc.ReadData(39, destination));
  EXPECT_EQ(forgetful.camera->TakeRequests().back(), "23.5?5");
}

TEST(UvcTest, AnswersTheVersionFromTheInformationRecords) {
  Rig rig("fw-version", {.blockSize = 64});
  rig.camera->SetVersion(9, 1, 78);
  ASSERT_TRUE(rig.uvc.ReadInformationRecords());
  EXPECT_EQ(rig.ReadResult().value, (Bytes{9, 1, 78}));

  rig.camera->SetObject(47, Bytes(172));
  EXPECT_FALSE(rig.uvc.ReadInformationRecords());
}

TEST(UvcTest, SendsTheConfigurationArchiveInBlocksAndThenAsksForTheStatus) {
  Rig rig;
  const Bytes archive(1000, 'a');
  const test::PauseRecorder pauses;

  ASSERT_TRUE(rig.uvc.WriteConfigArchive(archive));

  EXPECT_THAT(rig.camera->TakeRequests(),
              ElementsAre("23.5=0000000000", "23.4?1", "23.5?5", "23.5=2200000000", "23.4?1", "23.5?5",
                          "23.6=0000000000a5000000a5000000", "23.4?1", "23.6=0100000000e8030000f3010000",
                          "23.6=01f3010000e8030000f3010000", "23.6=01e6030000e803000002000000", "23.4?1"));
  ByteWriter descriptor;
  descriptor.Append("/config.ini.tar.gz").PadTo(128).Append(Hex("e8030000 cabe45dcc9ae5b66ba86600cca6b8ba8")).Zeros(17);
  EXPECT_THAT(rig.camera->Files(), ElementsAre(FieldsAre(34, descriptor.Take(), archive)));
  EXPECT_EQ(pauses.Count(1s), 2U);
}

TEST(UvcTest, FailsAFileThatCannotBeDescribedOrThatTheCameraDoesNotStore) {
  Rig rig;
  const Bytes data{1};
  EXPECT_FALSE(rig.uvc.WriteFile(CameraCommand::ConfigArchive, std::string(128, 'n'), data));
  EXPECT_FALSE(rig.uvc.WriteConfigArchive({}));
  EXPECT_THAT(rig.camera->TakeRequests(), IsEmpty());
  EXPECT_TRUE(rig.uvc.WriteFile(CameraCommand::ConfigArchive, std::string(127, 'n'), data));

  rig.camera->OnRequest([&](const std::string& request) {
    if (request.starts_with("23.6=01")) {
      rig.camera->SetUnit(23, 4, {1});
    }
  });
  EXPECT_FALSE(rig.uvc.WriteConfigArchive(data));
}

TEST(UvcTest, TakesAFirmwareImageStepByStep) {
  Rig rig("fw-load", {.blockSize = 113});
  const Bytes descriptor(165, 5);
  EXPECT_EQ(rig.uvc.GetDataChunkSize(), 100U);

  EXPECT_TRUE(rig.WriteStep(FirmwareStep::FileInfo, descriptor));
  EXPECT_TRUE(rig.WriteStep(FirmwareStep::Data, Block(1, 0, 3, 3, "abc")));
  EXPECT_TRUE(rig.WriteStep(FirmwareStep::EndOfTransfer));
  EXPECT_TRUE(rig.uvc.SendResetCommand());

  EXPECT_THAT(rig.camera->Files(), ElementsAre(FieldsAre(32, descriptor, ToBytes("abc"))));
  EXPECT_THAT(rig.camera->TakeRequests(),
              ElementsAre("23.5=0000000000", "23.4?1", "23.5?5", "23.5=2000000000", "23.4?1", "23.5?5",
                          "23.6=0000000000a500000064000000", "23.4?1", "23.6=0064000000a500000041000000", "23.4?1",
                          "23.6=01000000000300000003000000", "23.4?1", "23.5=0200000000"));

  EXPECT_FALSE(rig.WriteStep(FirmwareStep::FileInfo));
  EXPECT_FALSE(rig.WriteStep(FirmwareStep::Data));
  EXPECT_FALSE(rig.WriteStep(FirmwareStep::Data, Bytes(114)));
  EXPECT_FALSE(rig.WriteStep(FirmwareStep::Reset));
  EXPECT_FALSE(rig.uvc.Write(nullptr));
  EXPECT_THAT(rig.camera->TakeRequests(), IsEmpty());

  rig.camera->SetUnit(23, 4, {9});
  EXPECT_FALSE(rig.WriteStep(FirmwareStep::EndOfTransfer));
}

TEST(UvcTest, SendsNothingToACameraWithoutUsableBlocks) {
  for (const std::uint32_t blockSize : {0U, 13U, 65536U}) {
    Rig rig("fw-load", {.blockSize = blockSize});
    EXPECT_EQ(rig.uvc.GetDataChunkSize(), 0U);
    EXPECT_FALSE(rig.uvc.ReadInformationRecords());
    EXPECT_FALSE(rig.uvc.WriteConfigArchive(Bytes{1}));
    EXPECT_FALSE(rig.WriteStep(FirmwareStep::FileInfo, Bytes(165)));
    EXPECT_FALSE(rig.WriteStep(FirmwareStep::Data, Bytes(13)));
    EXPECT_THAT(rig.camera->TakeRequests(), IsEmpty());
  }
}

std::string Describe(const ReplyResult& result) {
  std::string text = result.ok ? "ok" : "";
  text += result.failed ? "failed" : "";
  text += result.retry ? "retry after " + std::to_string(result.waitMs) : "";
  text += result.value.empty() ? "" : utilities::Format(" at %d", result.value.front());
  const std::string words = result.statusName + result.message;
  return words.empty() ? text : text + ": " + words;
}

TEST(UvcTest, FollowsTheWritingOfTheFlash) {
  const std::pair<FakeCamera::WriteFlashStatus, const char*> polls[] = {
      {{0x80, 5, 0}, "retry after 2000 at 0"},
      {{0x82, 899, 1000}, "retry after 200 at 89: busy"},
      {{0x81, 92}, "retry after 200 at 92"},
      {{0x81, 94}, "retry after 2000 at 94"},
      {{0x81, 93}, "retry after 2000 at 93"},
      {{0x81, 96}, "ok at 96"},
      {{0x81, 3}, "retry after 200 at 3"},
      {{0x81, 93}, "ok at 93"},
      {{0x81, 92}, "retry after 200 at 92"},
      {{0x81, 94}, "retry after 2000 at 94"},
      {{0x81, 96}, "retry after 2000 at 96"},
      {{0x81, 98}, "ok at 98"},
      {{0x81, 0xF0000000, 0x10000000}, "ok at 100"},
      {{0x85, 50},
       "ok at 50: The device is resetting, but it has already started. Previous response needs to have alerted the "
       "higher ups."},
      {{0x83}, "failed: Received upgrade state DONE. (which is an error for some reason I don't yet understand)"},
      {{0x84}, "failed: The device returned an upgrade error status."},
  };
  Rig rig("fw-load");
  for (const auto& [status, outcome] : polls) {
    rig.camera->ScriptWriteFlash({status});
    EXPECT_EQ(Describe(rig.ReadResult()), outcome);
  }
  rig.camera->Fail("23.7");
  EXPECT_EQ(Describe(rig.ReadResult()), "failed: Device failed to get write flash status.");
}

TEST(UvcTest, KeepsCredentialsThatFitTheBlock) {
  Rig rig;
  EXPECT_THAT(rig.uvc.ReadCredentials(), Optional(FieldsAre("", "")));
  ASSERT_TRUE(rig.uvc.WriteCredentials("abc", "xyz"));
  EXPECT_EQ(rig.camera->TakeRequests().back(), "25.1=" + utilities::ToHex(ToBytes(" id:abc|key:x")));
  EXPECT_THAT(rig.uvc.ReadCredentials(), Optional(FieldsAre("abc", "xyz")));

  const std::string longest(245, 'k');
  EXPECT_TRUE(rig.uvc.WriteCredentials("abc", longest));
  EXPECT_FALSE(rig.uvc.WriteCredentials("abcd", longest));
  EXPECT_THAT(rig.uvc.ReadCredentials(), Optional(FieldsAre("abc", longest)));
}

TEST(UvcTest, FailsOnCredentialsThatAreMalformedOrUnreadable) {
  Rig rig;
  const auto read = [&](std::uint8_t flag, std::string_view text) {
    rig.camera->SetUnit(25, 1, ByteWriter().U8(flag).Append(text).PadTo(257).Take());
    return rig.uvc.ReadCredentials();
  };
  for (const char* text : {"", "id", "id:abc", "|key:abc"}) {
    EXPECT_FALSE(read(1, text)) << text;
  }
  EXPECT_THAT(read(2, "id:a|key:b"), Optional(FieldsAre("", "")));
  rig.camera->Fail("25.1");
  EXPECT_FALSE(read(1, "id:a|key:b"));
}

TEST(UvcTest, RefusesASetWhosePayloadIsTooShort) {
  const std::pair<const char*, Bytes> sets[] = {
      {"zoom_value", Bytes(7)}, {"focus_auto", {}}, {"style", {}}, {"tracking_mode", Bytes(2)}};
  Rig rig("config");
  for (const auto& [name, payload] : sets) {
    rig.uvc.Write(std::make_shared<camera::Packet>(Message{.getSet = GetSet::Set, .payload = payload, .name = name}));
    EXPECT_EQ(rig.ReadResult().status, 255) << name;
  }
  EXPECT_THAT(rig.camera->TakeRequests(), IsEmpty());
}

TEST(UvcTest, CarriesNoPacketsUnderTheFileNames) {
  Rig rig("fw-file");
  EXPECT_FALSE(rig.WriteStep(FirmwareStep::EndOfTransfer));
  EXPECT_THROW(rig.uvc.Read(), int);
  rig.uvc.SetName("file-transfer");
  EXPECT_FALSE(rig.WriteStep(FirmwareStep::EndOfTransfer));
  EXPECT_EQ(rig.uvc.Read(), nullptr);
}

}  // namespace
}  // namespace zelmar::protocol::channel
