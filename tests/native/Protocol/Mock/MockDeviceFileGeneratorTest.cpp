#include "Protocol/Mock/MockDeviceFileGenerator.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Utilities/PathText.h"
#include "support/Services/OutputCapture.h"
#include "support/TemporaryDirectory.h"

namespace zelmar::protocol::channel {
namespace {

using device::ProductType;
using device::firmware::BuildType;
using nlohmann::json;
using utilities::PathFromUtf8;

class MockDeviceFileGeneratorTest : public testing::Test {
 protected:
  void Generate(ProductType type, const char* name, BuildType build = BuildType::Release, std::uint32_t productId = 0) {
    generator_.GenerateMockDeviceFile(type, {1, 4, 67187}, build, directory_.Path() / PathFromUtf8(name), productId);
  }
  json Read(const char* name) const { return json::parse(directory_.Read(PathFromUtf8(name))); }

  test::TemporaryDirectory directory_;
  test::OutputCapture output_;
  MockDeviceFileGenerator generator_;
};

TEST_F(MockDeviceFileGeneratorTest, WritesAMinimalFileOnceCreatingItsDirectory) {
  Generate(ProductType::Qorb5, "new/a.json", BuildType::Manufacturing);
  Generate(ProductType::Visk8, "new/a.json");
  EXPECT_EQ(directory_.Read("new/a.json"), R"({
  "buildType": "manufacturing",
  "state": {
    "firmwareVersion": "1.4.67187"
  },
  "type": "qorb5"
})");
  EXPECT_EQ(output_.Text(), "");
}

TEST_F(MockDeviceFileGeneratorTest, TheFileNameRefinesTheProduct) {
  const struct {
    ProductType product;
    const char* name;
    const char* type;
    int hubs = -1, bars = -1, pods = -1;
  } cases[] = {
      {ProductType::Qorb7, "room.json", "qorb7"},
      {ProductType::Qorb7, "dual-room.json", "dual-qorb"},
      {ProductType::Qorb9, "lab.json", "qorb9"},
      {ProductType::Qorb9, "qorb7s-lab.json", "qorb7s"},
      {ProductType::Visk8, "camera.json", "visk8"},
      {ProductType::VexaHub, "hub-4-2-lab.json", "VEXA_SystemHub", 1, 4, 2},
      {ProductType::VexaHub, "hub-4-2.json", "VEXA_SystemHub", 1, 4, 0},
      {ProductType::VexaHub, "SPbar.json", "VEXA_SystemHub", 0, 1, 0},
      {ProductType::VexaBar, "MP.json", "VEXA_AudioBar", 0, 1, 0},
      {ProductType::VexaPod, "pod.json", "VEXA_MicPod", 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Generate(c.product, c.name);
    const json file = Read(c.name);
    EXPECT_EQ(file["type"], c.type);
    EXPECT_EQ(file.value("VEXA_SystemHub_count", -1), c.hubs);
    EXPECT_EQ(file.value("VEXA_AudioBar_count", -1), c.bars);
    EXPECT_EQ(file.value("VEXA_MicPod_count", -1), c.pods);
  }
  EXPECT_TRUE(
      output_.Contains("hub\n4\n2\n\"hub-4-2-lab.json\": 4 AudioBars, 2 MicPods.\n"
                       "hub\n4\nparsing component count failed\n"));
}

TEST_F(MockDeviceFileGeneratorTest, AGenericCameraTakesItsNameFromTheFileAndTheNextProductId) {
  Generate(ProductType::GenericUvc, "Cam\xC3\xA9ra-1.json", BuildType::Unknown);
  Generate(ProductType::Qorb5, "uses-up-an-id.txt");
  Generate(ProductType::GenericUvc, "given.json", BuildType::Release, 7);
  Generate(ProductType::GenericUvc, "next.json");

  EXPECT_EQ(Read("Cam\xC3\xA9ra-1.json"), json::parse(R"({"type": "generic-uvc", "buildType": "release",
      "friendlyName": "Cam\u00e9ra", "state": {"firmwareVersion": "0.0.0", "vid": "19591", "pid": "33"}})"));
  EXPECT_EQ(Read("given.json")["state"]["pid"], "7");
  EXPECT_EQ(Read("next.json")["state"]["pid"], "35");
}

TEST_F(MockDeviceFileGeneratorTest, AFailureLeavesNothingBehind) {
  Generate(ProductType::Qorb5, "a.JSON");
  EXPECT_EQ(output_.Text(), "");

  Generate(ProductType::Unknown, "a.json");
  Generate(ProductType::Qorb5, "a.json", BuildType::Unknown);
  Generate(ProductType::Qorb5, "two/levels/a.json");
  EXPECT_TRUE(
      output_.Contains("failed to create mock device: unrecognized product type\n"
                       "failed to create mock device: unrecognized firmware build type\n"
                       "failed to add mock device\n"));
  EXPECT_TRUE(std::filesystem::is_empty(directory_.Path()));

  directory_.Write("file", "");
  Generate(ProductType::Qorb5, "file/a.json");
  EXPECT_TRUE(output_.Contains("failed to create mock device file \""));
}

}  // namespace
}  // namespace zelmar::protocol::channel
