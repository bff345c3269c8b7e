/*
 * Runs firmware loads against a simulated camera, which is sent whole files, reports the progress
 * of writing them and then restarts by itself. The tests script its flash statuses, fail or count
 * its requests and unplug it at a chosen one, then compare the files received and the outcome.
 * Unlike a bar, a camera is not kept claimed after a failed load, and a load under way is not cut
 * short by a cancel or a shutdown.
 */
#include <gmock/gmock.h>

#include "Embedded/CameraPackageFiles.h"
#include "Utilities/ByteWriter.h"
#include "Utilities/Md5.h"
#include "Utilities/Signal.h"
#include "native/Device/Firmware/RunningLoad.h"
#include "native/Device/UsbBench.h"
#include "support/Services/ShortenedClock.h"

namespace zelmar::test {
namespace {

using namespace std::chrono_literals;
using testing::Contains;
using utilities::Bytes;

constexpr char ImageName[] = "O43.ZQ_V10.2.3_test.bin";
constexpr std::uint8_t Working = 0x81;

Bytes PackageFile(std::string_view name) { return utilities::ToBytes(embedded::CameraPackageFiles(name).value()); }

Bytes Descriptor(std::string_view name, const Bytes& data) {
  utilities::Md5Digest digest{};
  utilities::Md5(data, digest);
  // The layout is fixed at 165 bytes: the name padded to 128, the size in four bytes, lowest
  // first, the 16 bytes of the MD5 digest from offset 132, and padding from offset 148.
  return utilities::ByteWriter().Append(name).PadTo(128).U32Le(data.size()).Append(digest).PadTo(165).Take();
}

class CameraLoadTest : public testing::Test, protected CameraBench {};

TEST_F(CameraLoadTest, TheCameraGetsBothMembersByteForByteAndRestartsByItself) {
  camera->ScriptWriteFlash({{Working, 40}, {Working, 90}, {Working, 92}, {Working, 94}, {Working, 96}, {Working, 98}});
  const RunningLoad load(Start(), PackageFile("package.tar.gz"), {});
  ASSERT_TRUE(load.Reaches("resetting"));
  Vanish();
  camera->SetVersion(10, 2, 3);
  PlugIn();

  EXPECT_EQ(load.Outcome(), "100 complete");
  EXPECT_THAT(load.Events(),
              testing::IsSupersetOf({"31 loading blocks", "51 copying blocks to primary memory", "80 resetting"}));
  EXPECT_EQ(device->GetFirmwareVersion(), "10.2.3");

  const Bytes config = PackageFile("config.ini.tar.gz");
  const Bytes image = PackageFile(ImageName);
  // The order matters: the configuration goes first and the image second, each with a descriptor
  // made from its own name and contents.
  EXPECT_THAT(camera->Files(),
              testing::ElementsAre(testing::FieldsAre(34, Descriptor("/config.ini.tar.gz", config), config),
                                   testing::FieldsAre(32, Descriptor(ImageName, image), image)));
  EXPECT_THAT(camera->TakeRequests(), testing::Not(Contains(testing::StartsWith("23.5=02"))));
}

TEST_F(CameraLoadTest, AFlashThatFailsIsNotTakenForAReset) {
  // The flash gets as far as 40 before it fails, so a failure after some progress must not be
  // mistaken for the camera leaving to restart.
  camera->ScriptWriteFlash({{Working, 40}, {0x84}});
  EXPECT_THAT(RunningLoad(Start(), MakePackage(), {}).Outcome(), testing::HasSubstr("failure: FIRMWARE UPDATE FAILED"));
  EXPECT_FALSE(device->IsResetting());
  EXPECT_FALSE(device->IsUpdatingFirmware());
}

TEST_F(CameraLoadTest, NothingIsSentOfABadPackageOrAfterAnEarlyCancel) {
  Start();
  // Requests made while starting are thrown away here, so that the check at the end covers the
  // loads alone.
  camera->TakeRequests();
  Bytes damaged = PackageFile("package.tar.gz");
  damaged[damaged.size() / 2] ^= 0xFF;
  for (const Bytes& payload : {damaged, Bytes(112), Bytes()}) {
    EXPECT_EQ(RunningLoad(*device, payload, {}).Outcome(), UnrecognizedText);
  }

  // The job is prepared but not yet run when the cancel comes. Running it on this thread
  // afterwards must report the cancellation without sending anything.
  utilities::Job load = device->PrepareFirmwareLoad({.image = utilities::Share(MakePackage())});
  device->CancelFirmwareLoad();
  load();
  EXPECT_EQ(Describe(device->GetFirmwareLoadStatus()), "100 failure: Firmware update cancelled by external actor.");
  EXPECT_THAT(camera->TakeRequests(), testing::IsEmpty());
}

TEST_F(CameraLoadTest, ARefusedStepFailsAndFreesTheCamera) {
  Start();
  camera->Fail("23.6=01");
  EXPECT_EQ(RunningLoad(*device, MakePackage(), {}).Outcome(), "0 failure: The channel refused the packet write.");
  camera->Fail("23.5=20");
  EXPECT_EQ(RunningLoad(*device, MakePackage(), {}).Outcome(),
            "0 failure: Failed to send file info to device: Channel rejected the packet write command.");
}

// Unplugged, a camera ends with the failure of the step that it was in: it is expected to leave as it restarts, and its
// channel does not tell of a departure. Nothing is left to call off. The camera takes all packets before the pause
// after the image, and each of these eleven is worth nearly three percent.
TEST_F(CameraLoadTest, ACameraUnpluggedInItsLoadEndsWithTheFailureOfItsStep) {
  struct Case {
    const char* request;
    int count;
    std::string outcome;
  };
  const Case cases[] = {
      {"23.5=20", 1, "0 failure: Failed to send file info to device: Channel rejected the packet write command."},
      {"23.6=01", 1, "2 failure: The channel refused the packet write."},
      {"23.6=01", 11, "32 failure: Error transferring file to device.  blocks written to secondary memory."},
      {"23.7", 1, "51" + CriticalFailure},
  };
  for (const auto& [request, count, outcome] : cases) {
    SCOPED_TRACE(outcome);
    camera->ScriptWriteFlash({{Working, 40}, {Working, 90}, {Working, 98}});
    Start();
    // The counter is shared so that copies of the hook count together. Only requests with the
    // given prefix are counted, and the comparison holds once, so the camera is unplugged a single
    // time.
    camera->OnRequest([this, request, count, seen = std::make_shared<int>()](const std::string& made) {
      if (made.starts_with(request) && ++*seen == count) {
        Unplug();
      }
    });
    const RunningLoad load(*device, MakePackage(5000), {});
    EXPECT_EQ(load.Outcome(), outcome);
    EXPECT_EQ(load.Events().back(), outcome);
    EXPECT_FALSE(device->IsUpdatingFirmware());
    // The manager is torn down at the end of each round, before the next case starts the camera
    // again.
    manager.reset();
  }
}

TEST_F(CameraLoadTest, NeitherACancelNorShutdownCutsALoadShort) {
  camera->ScriptWriteFlash({{Working, 1}, {Working, 2}, {Working, 100}});
  Start();
  utilities::Signal begun;
  // The hook runs at every request, so the cancel and the shutdown are repeated throughout the
  // load, and still the whole image must arrive.
  camera->OnRequest([&](const std::string& /*request*/) {
    device->CancelFirmwareLoad();
    device->BeginShutdown();
    begun.Raise();
  });
  const PauseRecorder pauses;
  const RunningLoad load(*device, MakePackage(5000), {});
  begun.Wait();
  manager.reset();

  ASSERT_EQ(camera->Files().size(), 1U);
  EXPECT_EQ(camera->Files().front().data, MakePackage(5000));
  // Three scripted statuses are read with a 2 s pause between them, which makes two. The shutdown
  // takes effect only afterwards, in the wait for the restart, so the load ends as abandoned and
  // not as failed.
  EXPECT_EQ(pauses.Count(2s), 2U);
  EXPECT_EQ(load.Outcome(), AbandonedText);
}

}  // namespace
}  // namespace zelmar::test
