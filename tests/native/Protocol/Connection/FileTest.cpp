#include "Protocol/Connection/File.h"

#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "support/TemporaryDirectory.h"

namespace zelmar::protocol::connection {
namespace {

using device::ProductType;
using device::firmware::BuildType;

class FileConnectionFacadeTest : public testing::Test {
 protected:
  const File& Holding(const std::string& content) {
    directory_.Write("device.json", content);
    return dynamic_cast<const File&>(*facade_);
  }

  test::TemporaryDirectory directory_;
  std::shared_ptr<Facade> facade_ =
      MakeFacade(std::make_shared<network::physical::FileConnection>(directory_.Path() / "device.json"));
};

TEST_F(FileConnectionFacadeTest, HasFourChannelsOfTheirOwn) {
  std::set<std::shared_ptr<channel::Facade>> facades;
  std::string keys;
  for (const auto& [key, facade] : facade_->GetChannels()) {
    keys += key + " ";
    facades.insert(facade);
  }
  EXPECT_EQ(keys, "config fw-file fw-load fw-version ");
  EXPECT_EQ(facades.size(), 4U);
}

TEST_F(FileConnectionFacadeTest, TheTypeAndTheCountsNameTheProduct) {
  EXPECT_EQ(facade_->GetProductType(), ProductType::Unknown);

  const auto counted = [](const std::string& hubs, const std::string& pods, const std::string& bars) {
    return R"({"type": "VEXA_MicPod", "VEXA_SystemHub_count": )" + hubs + R"(, "VEXA_MicPod_count": )" + pods +
           R"(, "VEXA_AudioBar_count": )" + bars + "}";
  };
  const std::pair<std::string, ProductType> cases[] = {
      {R"({"type": "dual-qorb"})", ProductType::Qorb7},
      {R"({"type": "qorb7s"})", ProductType::Qorb9},
      {R"({"type": "generic-uvc"})", ProductType::GenericUvc},
      {R"({"type": "halvemere-2-1"})", ProductType::VexaHub},
      {R"({"type": "VEXA_SP", "VEXA_SystemHub_count": 1})", ProductType::VexaBar},
      {R"({"type": "VEXA_MP"})", ProductType::VexaPod},
      {counted("1", "1", "1"), ProductType::VexaHub},
      {counted("0", "1", "1"), ProductType::VexaPod},
      {counted("0", "2", "1"), ProductType::VexaBar},
      {counted("0", "2", "2"), ProductType::Unknown},
      {counted("\"1\"", "0", "0"), ProductType::Unknown},
      {R"({"type": 5})", ProductType::Unknown},
      {"[", ProductType::Unknown},
  };
  for (const auto& [content, product] : cases) {
    EXPECT_EQ(Holding(content).GetProductType(), product) << content;
  }
}

TEST_F(FileConnectionFacadeTest, ReadsTheBuildTypeAndTheDefaultDeviceMark) {
  EXPECT_EQ(Holding(R"({"buildType": "manufacturing"})").GetFirmwareBuildType(), BuildType::Manufacturing);
  EXPECT_EQ(Holding(R"({"buildType": "Release"})").GetFirmwareBuildType(), BuildType::Unknown);

  for (const char* content : {R"({"state": {"defaultDeviceStatus": "default"}})", R"({"state": {}})", "["}) {
    EXPECT_TRUE(Holding(content).IsDefaultDevice()) << content;
  }
  EXPECT_FALSE(Holding(R"({"state": {"defaultDeviceStatus": "none"}})").IsDefaultDevice());
}

}  // namespace
}  // namespace zelmar::protocol::connection
