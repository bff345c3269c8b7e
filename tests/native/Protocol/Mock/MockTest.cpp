#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "MockFixture.h"
#include "Protocol/Packet/CameraPacket.h"
#include "Protocol/Packet/FirmwareLoadPacket.h"
#include "Protocol/Packet/FirmwareVersionPacket.h"
#include "Protocol/Packet/UniConnectPacket.h"
#include "Utilities/ByteWriter.h"
#include "support/Eventually.h"
#include "support/Services/OutputCapture.h"
#include "support/Services/ShortenedClock.h"

namespace zelmar::protocol::channel {
namespace {

using test::Hex;
using utilities::Bytes;

using MockTest = MockFixture;

Message GetOf(const std::string& name, std::string_view payload = "") {
  return {3, 4, GetSet::Get, Hex(payload), name};
}

PacketPtr UcpRequest(const std::string& name, std::string_view payload = "") {
  return std::make_shared<uni_connect::Packet>(uni_connect::Header{.sequence = 77}, GetOf(name, payload));
}

PacketPtr LoadCommand(const std::string& code) {
  return std::make_shared<firmware_load::CommandPacket>(Hex("01" + code + "00000000"));
}

ReplyResult Exchange(Facade& facade, const PacketPtr& request) {
  facade.Write(request);
  return request->ParseReply(facade.Read());
}

TEST_F(MockTest, EachFamilyIsAnsweredInKind) {
  Plug("qorb5");
  const PacketPtr request = Request(GetSet::Get, "microphone_gain");
  ASSERT_TRUE(config_->Write(request));
  const Bytes frame = config_->Read()->frame;
  EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 5), Hex("01 09 08 01 06"));
  EXPECT_EQ(request->ParseReply(config_->Read()).value, Hex("06"));

  const ReplyResult camera = Exchange(*config_, std::make_shared<camera::Packet>(GetOf("microphone_gain")));
  EXPECT_TRUE(camera.ok);
  EXPECT_EQ(camera.status, 200);
  EXPECT_EQ(camera.value, Hex("06"));

  const auto ucp = NewFacade("uniconnect");
  ASSERT_TRUE(ucp->Write(UcpRequest("microphone_gain")));
  EXPECT_EQ(ucp->Read()->frame, Hex("cc 00 01 4d 01 06 01 a0 01 03 04 06"));
  for (int reply = 1; reply < 256; ++reply) {
    ASSERT_EQ(ucp->Read()->frame[2], reply % 255 + 1);
  }
}

TEST_F(MockTest, TheNameDecidesWhatIsServed) {
  Plug("qorb5");
  EXPECT_THROW(config_->Read(), int);
  EXPECT_FALSE(config_->Write(nullptr));
  EXPECT_TRUE(config_->Write(Request(GetSet::Get, "microphone_gain")));

  const auto other = NewFacade("fw-file");
  EXPECT_FALSE(other->Write(LoadCommand("0000")));
  EXPECT_THROW(other->Read(), int);
  other->SetName("file-transfer");
  EXPECT_TRUE(other->Write(LoadCommand("0000")));
  EXPECT_TRUE(other->Read()->IsVoid());
  other->SetName("audio-stream-in");
  EXPECT_FALSE(other->Write(UcpRequest("microphone_gain")));
  EXPECT_TRUE(other->Read()->IsVoid());
}

TEST_F(MockTest, ABrokenFileFailsEveryFamilyAndIsLeftAlone) {
  const test::OutputCapture output;
  const std::pair<const char*, PacketPtr> requests[] = {
      {"config", Request(GetSet::Get, "microphone_gain")},
      {"uniconnect", UcpRequest("microphone_gain")},
      {"config", std::make_shared<camera::Packet>(GetOf("microphone_gain"))},
      {"fw-version", std::make_shared<firmware_version::Packet>()},
      {"fw-version", std::make_shared<camera::FirmwarePacket>()},
  };
  for (const char* content : {R"({"type": "qorb5", "sta)",
                              R"({"type": "qorb5", "state": {"microphoneGain": "loud", "firmwareVersion": "1.2"}})"}) {
    Edit(content);
    for (const auto& [name, request] : requests) {
      const ReplyResult result = Exchange(*NewFacade(name), request);
      EXPECT_FALSE(result.ok) << name << content;
      EXPECT_NE(result.statusName, "ErrorVoidReply");
      EXPECT_EQ(Content(), content);
    }
  }
  EXPECT_TRUE(output.Contains("loud"));

  Edit("{");
  EXPECT_FALSE(Exchange(*NewFacade("fw-load"), LoadCommand("0000")).ok);
  EXPECT_EQ(Set("microphone_gain", "01"), "Refused");
  EXPECT_EQ(config_->GetUsbSpeed(), 0);

  Edit(R"({"type": 5})");
  EXPECT_EQ(Set("microphone_gain", "01"), "Refused");
  EXPECT_EQ(config_->GetUsbSpeed(), 0);
  EXPECT_EQ(Content(), R"({"type": 5})");
}

TEST_F(MockTest, ASetThatCannotBeSavedIsRefused) {
  const test::OutputCapture output;
  Plug("qorb5");
  const std::string before = Content();
  EXPECT_EQ(Set("new_serial_number", "41 ff"), "Refused");  // Not UTF-8.
  EXPECT_EQ(Content(), before);
}

TEST_F(MockTest, FacadesOnOneFileLoseNoUpdateAndSeeEdits) {
  Plug("qorb5", R"({"speakerVolume": 0})");
  {
    std::vector<std::jthread> writers;
    for (int writer = 0; writer < 4; ++writer) {
      writers.emplace_back([facade = writer < 2 ? config_ : NewFacade("config")] {
        for (int step = 0; step < 20; ++step) {
          EXPECT_TRUE(facade->Write(Request(GetSet::Set, "speaker_volume_up", "01")));
          EXPECT_EQ(facade->GetUsbSpeed(), 3);
        }
      });
    }
  }
  EXPECT_EQ(Get("speaker_volume"), Hex("50"));
  EXPECT_EQ(State("usbSpeedMode"), 2);

  Edit(R"({"type": "qorb5", "state": {"speakerVolume": 3, "usbSpeed": "2"}})");
  EXPECT_EQ(Get("speaker_volume"), Hex("03"));
  EXPECT_EQ(config_->GetUsbSpeed(), 2);
}

// Answers each stream operation with its arguments.
class Streaming : public File {
 public:
  using File::File;

  Bytes SubscribeInputAudioStream(utilities::ByteView request) override { return utilities::ToBytes(request); }
  Bytes SubscribeOutputAudioStream(std::uint32_t first, const std::array<std::uint32_t, 3>& format) override {
    return utilities::ByteWriter().U32Be(first).U32Be(format[0]).U32Be(format[1]).U32Be(format[2]).Take();
  }
  bool UnsubscribeAudioStream(std::uint32_t streamId) override { return streamId == 1; }
  utilities::SharedBytes GetAudioStreamFrames(std::uint32_t streamId) override {
    return utilities::Share(utilities::ByteWriter().U32Be(streamId).Take());
  }
};

TEST_F(MockTest, AudioStreamRequestsReachTheStreamOperations) {
  const struct {
    const char *name, *payload, *value;
  } cases[] = {
      {"input_audio_stream_subscribe", "0114", "0114"},
      {"output_audio_stream_subscribe", "01 80bb0000 02000000 03000000", "00000001 0000bb80 00000002 00000003"},
      {"output_audio_stream_subscribe", "01010000 80bb0000 02000000 03000000", "00000101 0000bb80 00000002 00000003"},
      {"output_audio_stream_subscribe", "01000000", ""},
      {"audio_stream_unsubscribe", "01000000", "01000000"},
      {"audio_stream_unsubscribe", "02000000", ""},
      {"audio_stream_unsubscribe", "01", ""},
      {"audio_stream_frames", "07000000", "00000007"},
  };
  Plug("VEXA_SystemHub");
  const auto facade = NewFacade<Streaming>("uniconnect");
  for (const auto& [name, payload, value] : cases) {
    const ReplyResult result = Exchange(*facade, UcpRequest(name, payload));
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.value, Hex(value)) << name << ' ' << payload;
  }
  facade->SetName("audio-stream-in");
  EXPECT_EQ(facade->Read()->frame, Hex("0000ffff"));
}

TEST_F(MockTest, TheVersionHasTheProductsLayout) {
  const std::pair<const char*, const char*> cases[] = {
      {"qorb5", "01 02 00000102"},     {"qorb7s", "01 02 00000102"}, {"VEXA_SystemHub", "01 02 00000102"},
      {"dual-qorb", "00 01 02 00 02"}, {"", "00 01 02 00 02"},       {"visk8", "01 02 02"},
      {"generic-uvc", "00 00 00"},
  };
  for (const auto& [type, version] : cases) {
    Plug(type, R"({"firmwareVersion": "1.2.258"})");
    const PacketPtr reply = NewFacade("fw-version")->Read();
    const bool isCamera = Hex(version).size() == 3;
    EXPECT_EQ((isCamera ? camera::Packet().ParseReply(reply) : firmware_version::Packet().ParseReply(reply)).value,
              Hex(version))
        << type;
    EXPECT_EQ(Document().contains("dynamicProperties"), !isCamera && *type != '\0') << type;
  }
}

TEST_F(MockTest, ALoadIsLedThroughItsStepsAndInstallsTheVersion) {
  Plug("qorb5");
  const auto loader = NewFacade("fw-load");
  const auto status = [&](const char* code) {
    EXPECT_TRUE(loader->Write(LoadCommand(code)));
    return loader->Read()->frame.at(0);
  };
  EXPECT_EQ(status("0000"), 1);
  EXPECT_EQ(status("0100"), 2);
  EXPECT_EQ(status("0500"), 1);
  Bytes polls;
  for (int poll = 0; poll < 30; ++poll) {
    polls.push_back(status("0200"));
  }
  EXPECT_EQ(std::ranges::count(polls, 3), 2);
  EXPECT_EQ(std::ranges::count(polls, 255), 28);

  const test::PauseRecorder pauses;
  loader->SetVersionText("2.3.4");
  EXPECT_EQ(State("firmwareVersion"), json());
  EXPECT_EQ(status("0300"), 0);
  EXPECT_EQ(State("firmwareVersion"), "2.3.4");
  EXPECT_EQ(pauses.Count(std::chrono::seconds(5)), 1U);
}

TEST_F(MockTest, ACameraLoadReportsProgressUntilItIsDone) {
  Plug("visk8");
  const auto loader = NewFacade("fw-load");
  const auto query = std::make_shared<camera::FirmwarePacket>(0, 3);
  int finished = 0;
  for (int poll = 0; poll < 500; ++poll) {
    const ReplyResult result = Exchange(*loader, query);
    finished += result.ok ? 1 : 0;
    ASSERT_TRUE(result.ok || (result.retry && result.waitMs == 10 && result.value.size() == 1));
  }
  EXPECT_EQ(finished, 1);

  EXPECT_TRUE(loader->Write(std::make_shared<camera::FirmwarePacket>(0, 2)));
  EXPECT_EQ(State("firmwareVersion"), "0.0.0");
  EXPECT_THROW(loader->Read(), int);
}

TEST_F(MockTest, ARestartTakesTheFileAwayUntilItIsInterrupted) {
  const test::ScopedClockFactors endless({.pause = 1000});
  Plug("qorb5");
  const std::string before = Content();
  const auto loader = NewFacade("fw-load");

  std::thread restart([&] { loader->Restart(); });
  EXPECT_TRUE(test::Eventually([&] { return !std::filesystem::exists(Path()); }));
  EXPECT_EQ(Get("microphone_gain"), std::nullopt);
  loader->Interrupt();
  restart.join();
  EXPECT_EQ(Content(), before);
}

}  // namespace
}  // namespace zelmar::protocol::channel
