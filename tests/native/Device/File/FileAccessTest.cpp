#include "Device/File/FileAccess.h"

#include <atomic>
#include <thread>

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "Device/BuiltInCommands.h"
#include "native/Device/DeviceParts.h"
#include "native/Device/File/FileRequests.h"
#include "native/Device/UsbBench.h"
#include "support/Channels/ScriptedConnection.h"
#include "support/Eventually.h"
#include "support/Peers/FakeAudioBar.h"
#include "support/Peers/FakeFileStore.h"
#include "support/Services/OutputCapture.h"
#include "support/SimulatedProduct.h"

namespace zelmar::device::file {
namespace {

using command::ResponsePtr;
using network::physical::ConnectionType;
using network::transport::ChannelType;
using test::Delete;
using test::Read;
using test::Write;
using testing::HasSubstr;

constexpr char KeyPair[] = "{\n  \"accessKey\": \"k\\\"\xC3\xA9\",\n  \"deviceId\": \"d\"\n}";
constexpr char EmptyKeyPair[] = "{\n  \"accessKey\": \"\",\n  \"deviceId\": \"\"\n}";

std::string Outcome(const ResponsePtr& response) {
  return response->status + " " + std::to_string(response->code) + " " + response->message;
}

// The feature by itself, over the state that a device would give it.
class FileAccessEntry : public testing::Test {
 protected:
  std::shared_ptr<test::ScriptedConnection> Connect(ProductType product, ConnectionType type,
                                                    const wchar_t* id = L"a") {
    parts_.state.SetFirmware({.productType = product, .version = {9, 9, 9}});
    parts_.state.MarkStart();
    const auto link = std::make_shared<test::ScriptedConnection>(product, type, id);
    parts_.connections.Add(link);
    return link;
  }

  std::vector<std::string> Outcomes() {
    return {Outcome(files_.ReadFile("Data", "ErrorLog")), Outcome(files_.WriteFile("Data", "ErrorLog", "x")),
            Outcome(files_.DeleteFile("Data", "ErrorLog"))};
  }

  test::DeviceParts parts_;
  FileAccess files_{BuiltInCommands(), parts_.state, parts_.update, parts_.connections, parts_.session};
};

TEST_F(FileAccessEntry, RefusesWhileTheDeviceIsAwayOrOccupied) {
  EXPECT_THAT(Outcomes(), testing::Each("ErrorNoActiveConnection 499 The current device has no active connection."));

  Connect(ProductType::Qorb5, ConnectionType::Usb);
  ASSERT_TRUE(parts_.state.TryBeginFileTransfer());
  EXPECT_THAT(Outcomes(),
              testing::ElementsAre("ErrorTransfer 409 Another file transfer is in progress. Retry later",
                                   "ErrorTransfer 409 Another file transfer is in progress. Retry later",
                                   "ErrorDeleteFile 412 Another file transfer is in progress. Retry later."));
  EXPECT_FALSE(parts_.state.TryBeginFileTransfer());

  const auto claim = parts_.update.TryClaim();
  EXPECT_THAT(Outcomes(), testing::Each("ErrorFirmwareUpdateInProgress 419 A firmware update is in progress. "
                                        "File access will be blocked until it completes."));
}

TEST_F(FileAccessEntry, WaitsUntilTheBarsHaveBeenUpForLongEnough) {
  std::atomic<std::uint8_t> upTime = 30;
  Connect(ProductType::Qorb7, ConnectionType::Usb)->AddChannel("config")->AnswerValues([&](const test::WireRequest&) {
    return utilities::Bytes{0, 0, 0, upTime};
  });
  parts_.session.ConfigureAgent(*parts_.state.GetFirmware(), parts_.connections);
  const std::string served = "ErrorUnsupportedCommand 418 Unsupported file category/name";

  EXPECT_THAT(Outcomes(),
              testing::ElementsAre("ErrorRead 11 Still waiting for bars to initialize.",
                                   "ErrorWrite 11 Still waiting for bars to initialize. Try again later.", served));
  upTime = 31;
  EXPECT_THAT(Outcomes(), testing::Each(served));
}

TEST_F(FileAccessEntry, AnUnknownFileIsNamedInTheRefusal) {
  Connect(ProductType::Qorb5, ConnectionType::Usb);
  const ResponsePtr response = files_.ReadFile("IotCredentials", "Data");
  EXPECT_THAT(Outcome(response), HasSubstr("418 UnsupportedCommandException: invalid file category <IotCredentials>"));
  EXPECT_EQ(response->detail, "file category/name: IotCredentials / Data");
}

TEST_F(FileAccessEntry, TakesUpTheChannelsOfEachKindOfLink) {
  const auto server = Connect(ProductType::VexaHub, ConnectionType::Socket);
  const auto simulated = server->AddChannel("fw-file", ChannelType::Socket);
  server->AddChannel("uniconnect", ChannelType::Socket);
  files_.OnStart(false);
  EXPECT_EQ(files_.Agent().FindChannel("file-transfer"), simulated);
  EXPECT_FALSE(HasUniconnectChannel(files_.Agent()));

  const auto udp = Connect(ProductType::VexaHub, ConnectionType::UdpSocket, L"udp");
  const auto overUdp = udp->AddChannel("uniconnect", ChannelType::UdpSocket);
  const auto usb = Connect(ProductType::VexaHub, ConnectionType::Usb, L"usb");
  const auto overHid = usb->AddChannel("uniconnect");
  const auto classic = usb->AddChannel("fw-file");
  const auto bulk = usb->AddChannel("bulk-transfer", ChannelType::Bulk);
  files_.OnStart(false);
  EXPECT_EQ(files_.Agent().FindChannel("uniconnect"), overHid);
  EXPECT_EQ(files_.Agent().FindChannel("file-transfer"), classic);
  EXPECT_EQ(bulk->GetName(), "loopback");

  parts_.connections.Remove(L"usb");
  files_.OnConnectionsChanged();
  EXPECT_EQ(files_.Agent().FindChannel("uniconnect"), overUdp);
}

TEST(SimulatedFiles, RegistrationIsKeptAsItsTwoMembers) {
  const test::SimulatedProduct bar({.patch = R"({"state": {"deviceId": "half", "accessKey": ""}})"});
  EXPECT_EQ(Read(*bar)->text, EmptyKeyPair);
  EXPECT_EQ(bar.Document()["state"]["deviceId"], "");

  EXPECT_TRUE(Write(*bar, R"({"deviceId": "d", "accessKey": "k\"\u00e9", "other": 1})")->Ok());
  EXPECT_EQ(bar.Document()["state"]["deviceId"], "d");
  EXPECT_TRUE(Write(*bar, "not JSON")->Ok());
  EXPECT_EQ(Write(*bar, R"({"deviceId": "new", "accessKey": 5})")->status, "ErrorUnknownArgument");
  EXPECT_EQ(Read(*bar)->text, KeyPair);

  EXPECT_TRUE(Delete(*bar)->Ok());
  bar.Patch(R"({"state": {"iotBlock": "block"}})");
  EXPECT_EQ(Read(*bar)->text, "block");
  bar.Patch(R"({"credentials": "given"})");
  EXPECT_EQ(Read(*bar)->text, "given");
}

TEST(SimulatedFiles, OnlyTheMixerEngineIsKeptBesides) {
  const test::SimulatedProduct bar;
  EXPECT_TRUE(Write(*bar, "{ any text", "MixerEngine")->Ok());
  EXPECT_EQ(bar.Document()["state"]["mixer-engine"], "{ any text");
  EXPECT_EQ(Read(*bar, "MixerEngine")->text, "{ any text");
  for (const ResponsePtr& response :
       {Delete(*bar, "MixerEngine"), Read(*bar, "ErrorLog"), Write(*bar, "x", "ErrorLog")}) {
    EXPECT_EQ(response->message, "Unsupported file category/name");
  }
}

TEST(SimulatedFiles, AChangeThatIsNotSavedIsAFailure) {
  const test::SimulatedProduct bar;
  bar.Patch(R"({"state": "no object"})");
  EXPECT_EQ(Write(*bar, KeyPair)->status, "ErrorWrite");
  EXPECT_EQ(Delete(*bar)->status, "ErrorDeleteFile");

  const test::SimulatedProduct whole({.type = ProductType::Qorb9, .patch = R"({"state": {"iotBlock": "kept"}})"});
  EXPECT_EQ(Write(*whole, "\xFF")->status, "ErrorWrite");
  EXPECT_EQ(Read(*whole)->text, "kept");
}

class UsbFiles : public testing::Test {
 protected:
  UsbFiles() {
    bench_.bar->Attach(test::FakeAudioBar::Port::FileTransfer, store_);
    bench_.Start();
  }

  const std::shared_ptr<test::FakeFileStore> store_ = std::make_shared<test::FakeFileStore>();
  test::UsbBench bench_{test::AudioBarModel{}};
};

TEST_F(UsbFiles, ContentsTravelButStayOutOfTheTrace) {
  const test::TraceCapture trace;
  EXPECT_TRUE(Write(*bench_.device, "ZZZZ")->Ok());
  EXPECT_EQ(store_->Get(0x0100), utilities::ToBytes("ZZZZ"));
  EXPECT_EQ(Read(*bench_.device)->text, "ZZZZ");

  std::string digits = trace.Text();
  std::erase(digits, ' ');
  EXPECT_THAT(digits, HasSubstr("6c00000001000004"));
  EXPECT_THAT(digits, HasSubstr("6c00010001000004"));
  EXPECT_THAT(digits, testing::Not(HasSubstr("5a5a")));
}

TEST_F(UsbFiles, TheMixerEngineFileCanBeReadButNotWritten) {
  store_->Put(0x000A, {'m'});
  EXPECT_EQ(Write(*bench_.device, "x", "MixerEngine")->message, "Unsupported file category/name");
  EXPECT_EQ(Read(*bench_.device, "MixerEngine")->text, "m");
}

TEST_F(UsbFiles, AJobOutlastsARestart) {
  utilities::Signal begun;
  utilities::Signal restarted;
  store_->OnStep([&](const std::string&, int) {
    begun.Raise();
    restarted.Wait();
    return std::nullopt;
  });
  std::jthread job([&] { EXPECT_TRUE(Write(*bench_.device, "kept")->Ok()); });
  begun.Wait();
  bench_.device->Start(false);
  restarted.Raise();
  bench_.device->Start(false);
  job.join();
  EXPECT_EQ(Read(*bench_.device)->text, "kept");
}

TEST_F(UsbFiles, EveryRequestIsAnsweredThroughAShutdown) {
  std::vector<std::jthread> jobs;
  for (int job = 0; job < 3; ++job) {
    jobs.emplace_back([&] {
      while (Write(*bench_.device, "again")->status != "ErrorNoActiveConnection") {
      }
    });
  }
  ASSERT_TRUE(test::Eventually([&] { return store_->Get(0x0100).has_value(); }));
  bench_.manager.reset();
  jobs.clear();
  EXPECT_EQ(store_->Steps().back(), "close");
  EXPECT_EQ(bench_.usb.OpenHandles(), 0U);
}

}  // namespace
}  // namespace zelmar::device::file
