#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include <gmock/gmock.h>

#include "Device/DeviceManager.h"
#include "mixer.pb.h"
#include "native/Device/DeviceLog.h"
#include "native/Device/HubOptions.h"
#include "support/Peers/FakeVexaHub.h"
#include "support/Peers/LoopbackSocket.h"
#include "support/Services/OutputCapture.h"
#include "support/Services/ShortenedClock.h"
#include "support/SimulatedProduct.h"

namespace zelmar::test {
namespace {

using namespace std::chrono_literals;
using device::HardwareComponent;
using device::HardwareModel;
using utilities::Bytes;

class NetworkHubTest : public testing::Test {
 protected:
  Device& Start() {
    manager_.emplace(OptionsToFind(hub_));
    device_ = AwaitOnlyDevice(*manager_);
    return *device_;
  }

  // Events have nowhere to go until the host has greeted the hub.
  void AwaitGreetings(int count) const {
    ASSERT_TRUE(Eventually([&] { return hub_.Greetings() >= count; }));
  }

  static Bytes MixerAnswer(bool success, int mute) {
    mixer::config::MixerCfgResponse answer;
    answer.set_success(success);
    answer.mutable_profile()->set_audience_mute(mute);
    return utilities::ToBytes(answer.SerializeAsString());
  }

  const OutputCapture output_;
  FakeVexaHub hub_;
  std::optional<DeviceManager> manager_;
  std::shared_ptr<Device> device_;
};

TEST_F(NetworkHubTest, ListsWhatIsOnItsPorts) {
  hub_.Attach(0, {.kind = VexaUnit::AudioBar, .name = "BAR000000000001"});
  hub_.Attach(2, {.kind = VexaUnit::MicPod, .name = "POD000000000001"});
  Bytes status(16);
  status[10] = 0x40;
  hub_.Serve(128, 0, status);

  const Device& device = Start();
  EXPECT_EQ(device.GetFirmwareVersion(), "2.1.345");
  const auto is = [](HardwareModel model, const std::wstring& id, int port) {
    return testing::FieldsAre(model, id, port, testing::_, testing::_);
  };
  EXPECT_THAT(device.GetHardwareComponents(),
              testing::ElementsAre(is(HardwareModel::VexaHub, L"HUB000000000001", HardwareComponent::NoPort),
                                   is(HardwareModel::VexaBar, L"BAR000000000001", 1),
                                   is(HardwareModel::VexaPod, L"POD000000000001", 3),
                                   is(HardwareModel::VexaSubwoofer, L"HUB000000000001_SUBWOOFER", 7)));
  EXPECT_THAT(device.GetHardwareComponents()[2].firmwareVersion, testing::HasSubstr("2.1.345"));

  std::vector<Bytes> stickyErrorMasks;
  for (const WireRequest& request : hub_.Requests()) {
    if (request.category == 5 && request.function == 0 && request.isSet) {
      stickyErrorMasks.push_back(request.payload);
    }
  }
  EXPECT_THAT(stickyErrorMasks, testing::IsSupersetOf({Bytes{0, 31}, Bytes{1, 31}}));
}

TEST_F(NetworkHubTest, PushedEventsKeepComingAfterBadOnesAndAfterAnAbsence) {
  Start();
  DeviceLog log(*device_, &*manager_);
  AwaitGreetings(1);
  hub_.PushEvent(5, 21, {});  // Too short for its decoder.
  hub_.PushEvent(99, 99, {1});
  hub_.PushDatagram(Bytes{0xCC, 0});
  hub_.PushEvent(5, 21, {1});
  EXPECT_EQ(log.Next(1), Lines{"USB status: connected"});

  const int greetings = hub_.Greetings();
  hub_.SetSilent(true);
  EXPECT_EQ(log.Next(2), (Lines{"disconnected", "device-removed"}));
  hub_.SetSilent(false);
  EXPECT_EQ(log.Next(2), (Lines{"connected", "device-added"}));
  AwaitGreetings(greetings + 1);
  hub_.PushEvent(5, 21, {0});
  EXPECT_EQ(log.Next(1), Lines{"USB status: disconnected"});
}

TEST_F(NetworkHubTest, ABarIsKnownAgainByItsNameThoughItsIdIsItsSerial) {
  hub_.Become({.kind = VexaUnit::AudioBar, .name = "BAR-ON-THE-NETWORK"});
  hub_.Handle(0, 2, [](const WireRequest& request) {
    return FakeVexaHub::Datagrams{ValueReply(request, utilities::ToBytes("BAR000000000007"))};
  });
  Start();
  DeviceLog log(*device_, &*manager_);
  EXPECT_EQ(device_->GetDeviceId(), L"BAR000000000007");
  hub_.SetSilent(true);
  EXPECT_EQ(log.Next(2), (Lines{"disconnected", "device-removed"}));
  hub_.SetSilent(false);
  EXPECT_EQ(log.Next(2), (Lines{"connected", "device-added"}));
}

TEST_F(NetworkHubTest, ConcurrentArrayMuteCallsEachGetTheirOwnPushedAnswer) {
  // A read finds the array muted, muting succeeds and unmuting fails.
  hub_.Handle(2, 12, [this](const WireRequest& request) {
    mixer::config::MixerCfgRequest asked;
    EXPECT_TRUE(asked.ParseFromArray(request.payload.data(), static_cast<int>(request.payload.size())));
    EXPECT_EQ(asked.qry_audioprofile().endpoint_name(), "aux_in_1");
    const bool isRead = !asked.has_update_mask();
    hub_.PushEvent(2, 12, MixerAnswer(isRead || asked.qry_audioprofile().audience_mute() == 1, isRead ? 1 : 0));
    return FakeVexaHub::Datagrams{ValueReply(request, {})};
  });
  Device& device = Start();
  AwaitGreetings(1);
  const ScopedClockFactors patient({.timeout = 1});
  const auto repeat = [](auto call) {
    return std::jthread([call] {
      for (int i = 0; i < 5; ++i) {
        call();
      }
    });
  };
  const std::jthread callers[] = {
      repeat([&] { EXPECT_EQ(Get(device, "microphone_array_mute")->text, "true"); }),
      repeat([&] { EXPECT_EQ(Set(device, "microphone_array_mute", {5})->status, "Success"); }),
      repeat([&] { EXPECT_EQ(Set(device, "microphone_array_mute", {0})->status, "ErrorMixerCfgCmdFailure"); }),
  };
}

TEST_F(NetworkHubTest, AMixerAnswerThatComesTooLateBecomesAnEvent) {
  DeviceLog log(Start());
  AwaitGreetings(1);
  hub_.Handle(2, 12, [](const WireRequest& request) { return FakeVexaHub::Datagrams{ValueReply(request, {0xFF})}; });
  EXPECT_EQ(Get(*device_, "microphone_array_mute")->status, "ErrorInvalidJsonReply");

  hub_.Handle(2, 12, [](const WireRequest& request) { return FakeVexaHub::Datagrams{ValueReply(request, {})}; });
  EXPECT_EQ(Get(*device_, "microphone_array_mute")->status, "ErrorUCPPushEventTimeout");
  hub_.PushEvent(2, 12, MixerAnswer(true, 1));
  EXPECT_THAT(log.Next(1), testing::ElementsAre(testing::StartsWith("MixerCfgResponse: {")));
}

// On the wire a set of the hub's mute toggles it, so the read before it and the toggle must not be split.
TEST_F(NetworkHubTest, ConcurrentMuteSetsLeaveTheStateOfTheLastToSucceed) {
  hub_.HoldBack(1, 17, 5ms, FakeVexaHub::Always);
  Device& device = Start();
  for (const std::vector<int>& values : {std::vector{1, 1}, {1, 0, 1, 0}, {0, 0, 1, 1, 0, 0}}) {
    std::mutex mutex;
    std::vector<int> succeeded;
    {
      std::vector<std::jthread> callers;
      for (const int value : values) {
        callers.emplace_back([&, value] {
          if (Set(device, "microphone_mute", {value})->Ok()) {
            const std::lock_guard lock(mutex);
            succeeded.push_back(value);
          }
        });
      }
    }
    ASSERT_FALSE(succeeded.empty());
    EXPECT_EQ(hub_.IsMuted(), succeeded.back() == 1) << testing::PrintToString(succeeded);
  }
}

TEST_F(NetworkHubTest, AMuteSetWhoseReplyIsLostIsNotToggledBack) {
  Device& device = Start();
  hub_.HoldBack(1, 0, FakeVexaHub::Lost);
  const device::command::ResponsePtr response = Set(device, "microphone_mute", {1});
  EXPECT_TRUE(response->Ok());
  EXPECT_EQ(response->integer, 1);
  EXPECT_TRUE(hub_.IsMuted());
  EXPECT_EQ(
      std::ranges::count_if(hub_.Requests(),
                            [](const WireRequest& request) { return request.category == 1 && request.function == 0; }),
      1);
}

// The hub takes the first three as presses of its buttons, which act on the state that they find; the others start a
// shutdown, an update step or an action, which a second send would start again.
TEST_F(NetworkHubTest, ASetThatWouldActAgainIsSentOnceWhenItsReplyIsLost) {
  struct Case {
    const char* name;
    std::uint8_t category;
    std::uint8_t function;
    std::vector<int> values;
  };
  const Case cases[] = {{"speaker_volume_up", 1, 0, {1}}, {"speaker_volume_down", 1, 0, {1}},
                        {"speaker_mute", 1, 0, {1}},      {"chip1_shutdown", 0, 14, {1}},
                        {"zfwup", 0, 10, {10}},           {"zfwup", 0, 10, {3, 0x4B37}},
                        {"action_trigger", 1, 31, {0}},   {"action_trigger_bar_id_2", 1, 32, {0}}};
  Device& device = Start();
  for (const Case& each : cases) {
    hub_.HoldBack(each.category, each.function, FakeVexaHub::Lost, FakeVexaHub::Always);
    const auto sends = [&] {
      return std::ranges::count_if(hub_.Requests(), [&](const WireRequest& request) {
        return request.category == each.category && request.function == each.function;
      });
    };
    const auto before = sends();
    EXPECT_FALSE(Set(device, each.name, each.values)->Ok()) << each.name;
    EXPECT_EQ(sends() - before, 1) << each.name;
    hub_.HoldBack(each.category, each.function, FakeVexaHub::Lost, 0);
  }
}

TEST_F(NetworkHubTest, SaysWhyTheEventSocketCannotBindAndServesRequestsWithoutEvents) {
  const auto taken = LoopbackSocket::BindUdp({hub_.HostAddress(), FakeVexaHub::Port});
  ASSERT_NE(taken, nullptr);
  Device& device = Start();
  EXPECT_TRUE(output_.Contains("Couldn't bind socket. Err: ")) << output_.Text();
  EXPECT_TRUE(output_.Contains("Failure to create the udp socket on:50024\n"));
  EXPECT_EQ(Get(device, "serial_number")->text, "HUB000000000001");
  EXPECT_EQ(hub_.Greetings(), 0);
}

TEST_F(NetworkHubTest, TheManagerGivesUpAfterSixPasses) {
  hub_.SetSilent(true);
  const ScopedClockFactors hasty({.timeout = 0.001, .timeoutFloor = 1ms});
  DeviceManager manager({.udp = true, .link = platform::LinkSettings{.deviceAddresses = {hub_.Address()}}});
  EXPECT_TRUE(manager.GetDevices().empty());
  EXPECT_TRUE(output_.Contains("UDP retrying in 500 ms before attempt 2/6\n"));
  EXPECT_TRUE(output_.Contains("attempt 6/6\nNext attempt will be after a delay of: 16000 ms\nUDP trying connect on "));
  EXPECT_THAT(output_.Text(),
              testing::EndsWith("UDP NOT connected\n"
                                "This is very bad if the SDK is on the RPI and trying to connect to MPSOC\n"));
  EXPECT_FALSE(output_.Contains("7/6"));
}

}  // namespace
}  // namespace zelmar::test
