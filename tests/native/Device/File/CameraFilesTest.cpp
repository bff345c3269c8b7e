#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Utilities/ByteWriter.h"
#include "support/Peers/FakeCamera.h"
#include "support/SimulatedProduct.h"
#include "support/Usb/FakeUsbTree.h"

namespace zelmar::device::file {
namespace {

using command::ResponsePtr;

class CameraFiles : public testing::Test {
 protected:
  CameraFiles() {
    usb_.Plug(camera_->UsbDevice());
    manager_ = std::make_unique<DeviceManager>(
        DeviceManager::Options{.usb = true, .file = false, .udp = false, .cleanMedia = false});
    device_ = test::AwaitOnlyDevice(*manager_);
  }

  ResponsePtr Read(const char* name = "IotCredentials") {
    return test::Await([&](auto done) { device_->ReadFile("Data", name, done); });
  }

  ResponsePtr Write(const nlohmann::json& registration) {
    return test::Await([&](auto done) { device_->WriteFile("Data", "IotCredentials", registration.dump(), done); });
  }

  test::FakeUsbTree usb_;
  const std::shared_ptr<test::FakeCamera> camera_ = std::make_shared<test::FakeCamera>();
  std::unique_ptr<DeviceManager> manager_;
  std::shared_ptr<Device> device_;
};

TEST_F(CameraFiles, CredentialsOutliveADeleteAndEveryRefusedWrite) {
  const nlohmann::json pair{{"deviceId", std::string(36, 'i')}, {"accessKey", std::string(44, 'k')}};
  EXPECT_EQ(Write(pair)->text, pair.dump(2));

  EXPECT_TRUE(test::Await([&](auto done) { device_->DeleteFile("Data", "IotCredentials", done); })->Ok());
  EXPECT_EQ(Write({{"deviceId", "i"}})->message,
            "Unable to find iot registration data in payload. Add 'accessKey' and 'deviceId'.");
  EXPECT_EQ(Write({{"deviceId", 1}, {"accessKey", "k"}})->status, "ErrorUnknownArgument");
  EXPECT_EQ(Write({{"deviceId", std::string(40, 'i')}, {"accessKey", std::string(41, 'k')}})->message,
            "The iot registration data is longer than expected.\n"
            "Id length expected to be 36 and was 40, Key length expected to be 44 and was 41.\n");
  EXPECT_EQ(Read()->text, pair.dump(2));
  EXPECT_EQ(Read("MixerEngine")->message, "Unsupported file category/name");
}

TEST_F(CameraFiles, ReadingNeedsRecentFirmware) {
  camera_->SetVersion(9, 1, 11);
  device_->Start(false);
  EXPECT_EQ(Read()->message, "Camera firmware support for IotRegistration begins at version 9.1.12");
  camera_->SetVersion(9, 1, 12);
  device_->Start(false);
  EXPECT_TRUE(Read()->Ok());
}

TEST_F(CameraFiles, BadTextAndFailedTransfersAreReported) {
  camera_->SetUnit(25, 1, utilities::ByteWriter().U8(1).Append("id:\xFF|key:k").PadTo(257).Take());
  EXPECT_EQ(Read()->status, "ErrorRead");

  camera_->Fail("25.1");
  EXPECT_EQ(Read()->message, "Unable to read the iot registration data.");
  EXPECT_EQ(Write({{"deviceId", "i"}, {"accessKey", "k"}})->message, "Unable to write the iot registration data.");
}

}  // namespace
}  // namespace zelmar::device::file
