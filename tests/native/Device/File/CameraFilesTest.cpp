#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Utilities/ByteWriter.h"
#include "native/Device/File/FileRequests.h"
#include "native/Device/UsbBench.h"

namespace zelmar::device::file {
namespace {

using command::ResponsePtr;
using test::Read;

class CameraFiles : public testing::Test {
 protected:
  ResponsePtr Write(const nlohmann::json& registration) { return test::Write(device_, registration.dump()); }

  test::CameraBench bench_;
  Device& device_ = bench_.Start();
};

TEST_F(CameraFiles, CredentialsOutliveADeleteAndEveryRefusedWrite) {
  const nlohmann::json pair{{"deviceId", std::string(36, 'i')}, {"accessKey", std::string(44, 'k')}};
  EXPECT_EQ(Write(pair)->text, pair.dump(2));

  EXPECT_TRUE(test::Delete(device_)->Ok());
  EXPECT_EQ(Write({{"deviceId", "i"}})->message,
            "Unable to find iot registration data in payload. Add 'accessKey' and 'deviceId'.");
  EXPECT_EQ(Write({{"deviceId", 1}, {"accessKey", "k"}})->status, "ErrorUnknownArgument");
  EXPECT_EQ(Write({{"deviceId", std::string(40, 'i')}, {"accessKey", std::string(41, 'k')}})->message,
            "The iot registration data is longer than expected.\n"
            "Id length expected to be 36 and was 40, Key length expected to be 44 and was 41.\n");
  EXPECT_EQ(Read(device_)->text, pair.dump(2));
  EXPECT_EQ(Read(device_, "MixerEngine")->message, "Unsupported file category/name");
}

TEST_F(CameraFiles, ReadingNeedsRecentFirmwareAndADevelopmentBuildCountsAsItsRelease) {
  struct Case {
    std::uint8_t major, minor, build;
    bool readable;
  };
  for (const auto [major, minor, build, readable] :
       {Case{9, 1, 11, false}, Case{109, 1, 11, false}, Case{9, 1, 12, true}, Case{109, 1, 12, true},
        Case{10, 0, 0, true}, Case{100, 0, 0, false}}) {
    SCOPED_TRACE(testing::Message() << +major << "." << +minor << "." << +build);
    bench_.camera->SetVersion(major, minor, build);
    device_.Start(false);
    const ResponsePtr read = Read(device_);
    EXPECT_EQ(read->Ok(), readable);
    if (!readable) {
      EXPECT_EQ(read->message, "Camera firmware support for IotRegistration begins at version 9.1.12");
    }
  }
}

TEST_F(CameraFiles, BadTextAndFailedTransfersAreReported) {
  bench_.camera->SetUnit(25, 1, utilities::ByteWriter().U8(1).Append("id:\xFF|key:k").PadTo(257).Take());
  EXPECT_EQ(Read(device_)->status, "ErrorRead");

  bench_.camera->Fail("25.1");
  EXPECT_EQ(Read(device_)->message, "Unable to read the iot registration data.");
  EXPECT_EQ(Write({{"deviceId", "i"}, {"accessKey", "k"}})->message, "Unable to write the iot registration data.");
}

}  // namespace
}  // namespace zelmar::device::file
