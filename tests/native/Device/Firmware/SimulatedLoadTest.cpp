#include <gmock/gmock.h>

#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "native/Device/Firmware/RunningLoad.h"
#include "support/Peers/FakeMockServer.h"
#include "support/Peers/LoopbackSocket.h"
#include "support/Services/OutputCapture.h"
#include "support/Services/ShortenedClock.h"
#include "support/SimulatedProduct.h"

namespace zelmar::test {
namespace {

using device::ProductType;
using device::connection::Status;
using device::firmware::LoadEvent;
using testing::Contains;
using testing::ElementsAre;

bool HasReconnected(const EventRecorder<device::connection::Event>& events) {
  return events.WaitFor([](const auto& event) { return event.status == Status::Reconnected; });
}

TEST(SimulatedLoad, EveryProductComesBackWithTheNewVersion) {
  for (const ProductType type :
       {ProductType::Qorb5, ProductType::Qorb7, ProductType::Qorb9, ProductType::Visk8, ProductType::VexaHub}) {
    SCOPED_TRACE(static_cast<int>(type));
    const SimulatedProduct product({.type = type});
    const EventRecorder<device::connection::Event> connection(product->Events().connection);

    EXPECT_EQ(RunningLoad(*product, MakePackage(10'000), {}).Outcome(), "100 complete");
    EXPECT_EQ(product->GetFirmwareVersion(), "4.5.6");
    EXPECT_FALSE(product->IsUpdatingFirmware());
    ASSERT_TRUE(HasReconnected(connection));
    const std::wstring id = product->GetDeviceId();
    EXPECT_THAT(connection.Events(), ElementsAre(device::connection::Event{id, Status::Resetting},
                                                 device::connection::Event{id, Status::Reconnected}));
  }
}

// Here all channels share one lock, which a poller wants too.
TEST(SimulatedLoad, ADeviceOnAMockServerIsGivenTheNewVersion) {
  const OutputCapture quiet;
  const ScopedClockFactors patient({.timeout = 10});
  for (const char* type : {"qorb9", "visk8"}) {
    SCOPED_TRACE(type);
    FakeMockServer server;
    const std::string id = server.AddDevice(type);
    DeviceManager manager({});
    std::ostringstream log;
    ASSERT_TRUE(manager.AddMockServerSession(log, FakeMockServer::Address, server.Port(), FakeMockServer::Token));
    const auto device = AwaitOnlyDevice(manager);

    const RunningLoad load(*device, MakePackage(), {});
    ASSERT_TRUE(Eventually([&] { return server.Document(id)["state"]["firmwareVersion"] == "4.5.6"; }));
    const nlohmann::json updated = server.Document(id);
    server.RemoveDevice(id);
    ASSERT_TRUE(Eventually([&] { return !device->IsConnected(); }));
    server.AddDocument(updated);

    EXPECT_EQ(load.Outcome(), "100 complete");
    EXPECT_EQ(device->GetFirmwareVersion(), "4.5.6");
  }
}

// A mock-server device whose server says that it has no such device, or that cannot be reached at all, is polled no
// more, with shutdown or without, and is loaded again when it is back; one whose connection merely ended is reached
// again, and its copy goes on.
TEST(SimulatedLoad, TheCopyOfADeviceOnAMockServerEndsOnceTheServerLacksIt) {
  using namespace std::chrono_literals;
  const OutputCapture quiet;
  const ScopedClockFactors patient({.timeout = 10});
  enum class Loss { Device, Server, Connection };
  for (const Loss loss : {Loss::Device, Loss::Server, Loss::Connection}) {
    for (const bool shutdown : {false, true}) {
      SCOPED_TRACE(static_cast<int>(loss) * 2 + (shutdown ? 1 : 0));
      std::optional<FakeMockServer> server(std::in_place);
      const std::string id = server->AddDevice("qorb9");
      auto manager = std::make_unique<DeviceManager>(DeviceManager::Options{});
      std::ostringstream log;
      ASSERT_TRUE(manager->AddMockServerSession(log, FakeMockServer::Address, server->Port(), FakeMockServer::Token));
      const auto device = AwaitOnlyDevice(*manager);
      const RunningLoad load(*device, MakePackage(), {.reset = false});
      ASSERT_TRUE(load.Reaches("copying blocks to primary memory"));

      const nlohmann::json document = server->Document(id);
      std::unique_ptr<LoopbackSocket> held;
      const auto lost = std::chrono::steady_clock::now();
      switch (loss) {
        case Loss::Device:
          server->RemoveDevice(id);
          break;
        case Loss::Server: {
          const LoopbackAddress address{.port = static_cast<std::uint16_t>(std::stoi(server->Port()))};
          server.reset();
          // Else the client, connecting again and again to a free port of its own host, may meet itself.
          held = LoopbackSocket::HoldTcp(address);
          ASSERT_NE(held, nullptr);
          break;
        }
        case Loss::Connection:
          server->ResetConnections();
          break;
      }
      if (shutdown) {
        manager.reset();
      }
      const bool gone = loss != Loss::Connection;
      EXPECT_EQ(load.Outcome(), gone ? DisconnectedText : DeliveredText);
      // A device that is not there would be polled 100 times, 2 s apart, shortened here to 4 s in all.
      if (gone) {
        EXPECT_LT(std::chrono::steady_clock::now() - lost, 2s);
      }
      if (loss == Loss::Device && !shutdown) {
        // Back, it is loaded once more, and reset: the server takes it away and brings it back.
        const std::string back = server->AddDocument(document);
        ASSERT_TRUE(Eventually([&] { return device->GetFirmwareLoadStatus().state == "resetting"; }));
        const nlohmann::json updated = server->Document(back);
        server->RemoveDevice(back);
        ASSERT_TRUE(Eventually([&] { return !device->IsConnected(); }));
        server->AddDocument(updated);
        EXPECT_TRUE(Eventually([&] { return !device->IsUpdatingFirmware(); }));
        EXPECT_EQ(device->GetFirmwareLoadStatus().state, "complete");
      }
    }
  }
}

TEST(SimulatedLoad, ACameraSharesItsProgressBetweenPacketsAndFlash) {
  const SimulatedProduct camera({.type = ProductType::Visk8});
  const std::vector<std::string> events = RunningLoad(*camera, MakePackage(10'000), {}).Events();
  ASSERT_GT(events.size(), 8U);
  EXPECT_THAT(
      std::span(events).first(8),
      ElementsAre("0 starting", "0 loading blocks", "9 loading blocks", "18 loading blocks", "27 loading blocks",
                  "36 loading blocks", "36 copying blocks to primary memory", "37 copying blocks to primary memory"));
  EXPECT_THAT(events, Contains("80 resetting"));
}

TEST(SimulatedLoad, AProductWithoutFirmwareOfOursFails) {
  const SimulatedProduct camera({.type = ProductType::GenericUvc});
  EXPECT_EQ(Describe(camera->GetFirmwareLoadStatus()), "0 Idle: Firmware update pending.");
  const std::string outcome = RunningLoad(*camera, MakePackage(), {}).Outcome();
  EXPECT_EQ(outcome, "100 failure: The device cannot load firmware over its present connection.");
  EXPECT_EQ(Describe(camera->GetFirmwareLoadStatus()), outcome);
  EXPECT_FALSE(camera->IsUpdatingFirmware());
}

TEST(SimulatedLoad, AResetPropertyRestartsTheDeviceWithTheVersionItHad) {
  const SimulatedProduct bar({.type = ProductType::Qorb9});
  const EventRecorder<device::connection::Event> connection(bar->Events().connection);
  const EventRecorder<LoadEvent> load(bar->Events().load);

  EXPECT_TRUE(Set(*bar, "devadmin_reset", {0})->Ok());
  ASSERT_TRUE(HasReconnected(connection));
  EXPECT_EQ(Describe(load.Events().back()), "100 complete");
  EXPECT_EQ(bar->GetFirmwareVersion(), "9.9.9");
  EXPECT_FALSE(bar->IsResetting());
  EXPECT_TRUE(Get(*bar, "speaker_bass_level")->Ok());
}

TEST(SimulatedLoad, AResetOrALoadThatIsRefusedLeavesTheRunningLoadAlone) {
  const SimulatedProduct bar({.type = ProductType::Qorb7});
  const EventRecorder<LoadEvent> published(bar->Events().load);
  EventRecorder<LoadEvent> own;
  utilities::Job load = bar->PrepareFirmwareLoad(
      {.image = utilities::Share(MakePackage()), .listener = [&](const LoadEvent& event) { own.Add(event); }});

  EXPECT_THAT(
      RunningLoad(*bar, MakePackage(), {}).Events(),
      ElementsAre(
          "100 failure: Another firmware update is in progress. Cannot proceed before the previous one completes."));
  Set(*bar, "devadmin_reset", {0});
  ASSERT_TRUE(published.WaitForCount(1));
  EXPECT_EQ(Describe(published.Events().front()),
            "100 failure: A firmware update is in progress. Device cannot be reset until it completes.");
  EXPECT_EQ(Get(*bar, "speaker_bass_level")->status, "ErrorFirmwareUpdateInProgress");
  EXPECT_FALSE(bar->IsResetting());

  load();
  EXPECT_EQ(std::ranges::count_if(own.Events(), device::firmware::IsFinal), 1);
  EXPECT_EQ(Describe(own.Events().back()), "100 complete");
}

// The display shows the "Classic" motif while the bar loads, and the user's again when it runs on or starts again.
TEST(SimulatedLoad, TheUsersMotifComesBackAfterEachLoad) {
  const SimulatedProduct bar({.type = ProductType::Qorb5});
  const EventRecorder<device::connection::Event> connection(bar->Events().connection);
  const auto motif = [&] { return Get(*bar, "selected_motif")->text; };
  const std::string chosen = "DotWithTime";
  ASSERT_TRUE(Await([&](auto done) { bar->SetPropertyByValueName("selected_motif", chosen, done); })->Ok());
  std::vector<std::string> shown;
  const auto look = bar->Events().load.Subscribe([&](const LoadEvent& event) {
    if (event.state == "starting") {
      shown.push_back(bar.Document()["state"]["selectedMotif"]);
    }
  });

  {
    const PauseRecorder pauses;
    EXPECT_EQ(RunningLoad(*bar, MakePackage(), {.reset = false}).Outcome(), DeliveredText);
    EXPECT_EQ(pauses.Count(std::chrono::seconds(2)), 2U);
  }
  EXPECT_EQ(motif(), chosen);
  EXPECT_EQ(RunningLoad(*bar, MakePackage(), {}).Outcome(), "100 complete");
  ASSERT_TRUE(HasReconnected(connection));
  EXPECT_EQ(motif(), chosen);
  EXPECT_THAT(shown, ElementsAre("Classic", "Classic"));
}

TEST(SimulatedLoad, ShutdownPutsARestartingDeviceBackAtOnce) {
  SimulatedProduct bar({.type = ProductType::Qorb7});
  std::optional<ScopedClockFactors> realTime;
  const auto slowDown = bar->Events().load.Subscribe([&](const LoadEvent& event) {
    if (event.state == "resetting" && !realTime) {
      realTime.emplace(ClockFactors{.pause = 1});
    }
  });
  const RunningLoad load(*bar, MakePackage(), {});
  ASSERT_TRUE(Eventually([&] { return !std::filesystem::exists(bar.Path()); }));

  bar.DestroyManager();
  EXPECT_EQ(load.Outcome(), AbandonedText);
  EXPECT_EQ(bar.Document()["state"]["firmwareVersion"], "4.5.6");
  EXPECT_THAT(RunningLoad(*bar, MakePackage(), {}).Outcome(), testing::StartsWith("100 failure: "));
}

}  // namespace
}  // namespace zelmar::test
