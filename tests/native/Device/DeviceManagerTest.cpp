/*
 * Follows devices through the manager: how a product is described, how it joins and leaves the
 * list, and what happens to it when the manager goes away. Most tests change a simulated product
 * or a mock server and then compare the events recorded from the device and the manager with the
 * state of the list. Because arrivals and removals happen in the background, the tests wait for
 * events or conditions before they read the list. Changed clock factors hold time windows open,
 * and recorded pauses show which waits took place.
 */
#include "Device/DeviceManager.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "Device/DeviceList.h"
#include "Network/Physical/FileConnection.h"
#include "Network/Transport/FileChannel.h"
#include "Utilities/Format.h"
#include "Utilities/Text.h"
#include "native/Device/DeviceLog.h"
#include "native/Device/UsbBench.h"
#include "support/Peers/FakeMockServer.h"
#include "support/Services/FakeSoundSystem.h"
#include "support/Services/OutputCapture.h"
#include "support/Services/ShortenedClock.h"
#include "support/SimulatedProduct.h"

namespace zelmar::test {
namespace {

using namespace std::chrono_literals;
using device::HardwareModel;
using device::ProductType;

// Keeps the order of the components, since the expected lists depend on it. An empty identifier is
// reported here without ending the calling test.
std::vector<HardwareModel> ModelsOf(const Device& device) {
  std::vector<HardwareModel> models;
  for (const device::HardwareComponent& component : device.GetHardwareComponents()) {
    EXPECT_FALSE(component.identifier.empty());
    models.push_back(component.model);
  }
  return models;
}

TEST(DeviceManager, DescribesEveryGeneratedProduct) {
  using enum HardwareModel;
  // One product type can have several names and sets of hardware, chosen by the document's file
  // name: a Qorb7 from dual.json has a second bar, and hub-4-2-a.json yields the hub, four bars
  // and two pods.
  const struct {
    ProductType type;
    const char* file;
    const char* typeName;
    std::vector<HardwareModel> hardware;
  } products[] = {
      {ProductType::Qorb5, "a.json", "qorb5", {Qorb5}},
      {ProductType::Qorb7, "a.json", "qorb7", {Qorb7ConnectModule, QorbBar}},
      {ProductType::Qorb7, "dual.json", "dual-qorb", {Qorb7ConnectModule, QorbBar, QorbBar}},
      {ProductType::Qorb9, "qorb7s.json", "qorb7s", {Qorb9ConnectModule, QorbBar}},
      {ProductType::Qorb9, "a.json", "qorb9", {Qorb9ConnectModule, QorbBar, QorbBar}},
      {ProductType::Visk8, "a.json", "visk8", {Camera}},
      {ProductType::VexaHub, "hub-4-2-a.json", "VEXA", {VexaHub, VexaBar, VexaBar, VexaBar, VexaBar, VexaPod, VexaPod}},
      {ProductType::VexaBar, "a.json", "VEXA_AudioBar", {VexaBar}},
      {ProductType::VexaPod, "a.json", "VEXA_MicPod", {VexaPod}},
  };
  const OutputCapture quiet;
  for (const auto& expected : products) {
    SCOPED_TRACE(expected.typeName);
    const SimulatedProduct product({.type = expected.type, .name = expected.file, .version = {3, 4, 56}});
    EXPECT_EQ(product->GetDeviceType(), expected.typeName);
    EXPECT_EQ(product->GetFirmwareVersion(), "3.4.56");
    EXPECT_EQ(product->GetFirmwareBuildTypeName(), "release");
    // Has to be an ASSERT: the next line takes the first component, which would be undefined
    // behaviour on an empty list. The expected lists all have at least one entry.
    ASSERT_EQ(ModelsOf(*product), expected.hardware);
    EXPECT_EQ(product->GetHardwareComponents().front().identifier, product->GetDeviceId());
    EXPECT_EQ(product->GetGenericCameraInfo(), "generic uvc cameras only");
    EXPECT_EQ(product.Manager().GetDefaultDevice(), product.Shared());
  }
}

// A hub with two bars and a pod, one of whose counts is written as given. Components other than the device itself draw
// their serial numbers at random, so only whether they have one is told.
std::string DescribeHub(const std::string& key, const std::string& count) {
  // The count is pasted in without quotes, so the parser meets the number exactly as written, for
  // example 3e9 and not 3000000000. The fixed serial number keeps the device's own id equal in the
  // two descriptions that are compared.
  const SimulatedProduct hub({.type = ProductType::VexaHub,
                              .name = "hub-2-1-a.json",
                              .patch = R"({"serialNumber": "HUB1", ")" + key + "\": " + count + "}"});
  std::ostringstream description;
  description << hub->GetDeviceType() << " " << utilities::WideToUtf8(hub->GetDeviceId()) << "\n";
  for (const device::HardwareComponent& component : hub->GetHardwareComponents()) {
    const bool isDevice = component.identifier == hub->GetDeviceId();
    description << static_cast<int>(component.model) << " "
                << (isDevice                       ? "itself"
                    : component.identifier.empty() ? "unnamed"
                                                   : "named")
                << " " << static_cast<int>(component.portNumber) << "\n";
  }
  // These reads bring the counts into the description a second way, through command responses, in
  // case a number is treated differently there than in the component list.
  for (const char* name : {"device_status", "vexa_geometry_info", "serial_number"}) {
    const device::command::ResponsePtr read = Get(*hub, name);
    description << name << " " << read->status << " " << read->text << " " << read->integer << " "
                << utilities::ToHex(read->payload) << "\n";
  }
  return description.str();
}

class ComponentCount : public testing::TestWithParam<const char*> {};

TEST_P(ComponentCount, WithAFractionOrExponentActsAsItsIntegerWrittenPlainly) {
  // The pairs cover values beyond 32 bits on both sides of zero, fractions that are cut towards
  // zero (7.9 acts as 7, -0.5 as 0), and 1e308, which has to act as the largest unsigned 64-bit
  // number.
  const struct {
    const char* written;
    const char* plainly;
  } numbers[] = {{"3e9", "3000000000"}, {"-3.5e9", "-3500000000"},        {"1e10", "10000000000"}, {"7.9", "7"},
                 {"-0.5", "0"},         {"1e308", "18446744073709551615"}};
  const OutputCapture quiet;
  for (const auto& number : numbers) {
    SCOPED_TRACE(number.written);
    EXPECT_EQ(DescribeHub(GetParam(), number.written), DescribeHub(GetParam(), number.plainly));
  }
}

INSTANTIATE_TEST_SUITE_P(DeviceManager, ComponentCount,
                         testing::Values("VEXA_SystemHub_count", "VEXA_AudioBar_count", "VEXA_MicPod_count"));

TEST(DeviceManager, AGenericCameraIsEitherOnOfferOrADevice) {
  const SimulatedProduct camera({.type = ProductType::GenericUvc, .name = "Desk-1.json"});
  DeviceManager& manager = camera.Manager();
  EXPECT_EQ(camera->GetDeviceType(), "generic-uvc");
  EXPECT_EQ(camera->GetFirmwareVersion(), "0.0.0");
  EXPECT_EQ(camera->GetGenericCameraInfo(), R"({"friendlyName":"Desk","pid":77,"vid":19591})");
  EXPECT_TRUE(manager.GetGenericUvcProducts().empty());

  // The camera information follows the document while the device is live: a number in place of the
  // name makes the call throw. The name is put back because the product removed below is
  // identified with it.
  camera.Patch(R"({"friendlyName": 5})");
  EXPECT_THROW(camera->GetGenericCameraInfo(), std::exception);
  camera.Patch(R"({"friendlyName": "Desk"})");

  DeviceLog log(*camera, &manager);
  const network::physical::UvcProductInfo product{19591, 77, L"Desk"};
  // Ending the management of the camera removes the device and puts the same product back on
  // offer, so it is in one list or the other.
  manager.RemoveManagedUvcProduct(product);
  EXPECT_EQ(log.Next(2), (Lines{"disconnected", "device-removed"}));
  EXPECT_EQ(manager.GetGenericUvcProducts(), std::vector{product});
}

TEST(DeviceManager, ADeviceThatLeavesAndReturnsIsTheSameObject) {
  const SimulatedProduct bar({.patch = R"({"serialNumber": "SERIAL000000001"})"});
  EXPECT_EQ(bar->GetDeviceId(), L"SERIAL000000001");
  DeviceLog log(*bar, &bar.Manager());

  bar.Unplug();
  EXPECT_EQ(log.Next(2), (Lines{"disconnected", "device-removed"}));
  EXPECT_TRUE(bar.Manager().GetDevices().empty());
  // The test still holds the device after it has left the list. Commands on it return an error
  // status and do not throw.
  EXPECT_EQ(Get(*bar, "speaker_bass_level")->status, "ErrorNoActiveConnection");

  bar.PlugIn();
  EXPECT_EQ(log.Next(2), (Lines{"connected", "device-added"}));
  // Compares pointers, so a new device with the same serial number would fail here.
  EXPECT_EQ(bar.Manager().GetDevices(), std::vector{bar.Shared()});
  EXPECT_TRUE(Get(*bar, "speaker_bass_level")->Ok());
}

TEST(DeviceManager, AQorb7ThatIsBackInTimeOnlyReconnects) {
  const SimulatedProduct bar({.type = ProductType::Qorb7});
  DeviceLog log(*bar, &bar.Manager());
  // The longer timeout keeps the reconnect wait from running out before the product is plugged in
  // again.
  const ScopedClockFactors patient({.timeout = 100});
  const PauseRecorder pauses;

  bar.Unplug();
  ASSERT_TRUE(Eventually([&] { return bar->IsAwaitingReconnect(); }));
  // During the wait the device stays on the list, and no removal is published.
  EXPECT_EQ(bar.Manager().GetDevices(), std::vector{bar.Shared()});
  bar.PlugIn();
  EXPECT_EQ(log.Next(1), Lines{"reconnected"});
  EXPECT_EQ(bar.Manager().GetDevices(), std::vector{bar.Shared()});
  // Next(0) waits for nothing and takes what has arrived, so this shows that no list event came
  // with the reconnect.
  EXPECT_EQ(log.Next(0), Lines{});
  EXPECT_EQ(pauses.Count(5s), 2U);
}

TEST(DeviceManager, AQorb7ThatStaysAwayIsOffTheListWhenItsRemovalIsPublished) {
  const SimulatedProduct bar({.type = ProductType::Qorb7});
  // Starts at a size the list does not reach here, so the later 0 can only come from the callback.
  // It is atomic because the callback may run on another thread.
  std::atomic<std::size_t> listed = 99;
  const auto subscription = bar.Manager().Subscribe([&](const auto&) { listed = bar.Manager().GetDevices().size(); });
  DeviceLog log(*bar, &bar.Manager());
  const PauseRecorder waits;

  bar.Unplug();
  EXPECT_EQ(log.Next(2), (Lines{"disconnected", "device-removed"}));
  EXPECT_EQ(listed, 0U);
  // The removal came only after a wait with a timeout of 5 s had begun, the time allowed for the
  // return.
  EXPECT_THAT(waits.Timeouts(), testing::Contains(5s));
}

TEST(DeviceManager, ASecondConnectionJoinsItsDeviceAndEitherServesIt) {
  const SimulatedProduct bar({.patch = R"({"serialNumber": "SERIAL000000001", "state": {"speakerBassLevel": 11}})"});
  DeviceLog log(*bar, &bar.Manager());
  // The twin keeps the serial number and so belongs to the same device. Only its bass level
  // differs, 22 instead of 11, which tells the test which connection answered.
  nlohmann::json twin = bar.Document();
  twin["state"]["speakerBassLevel"] = 22;
  const TemporaryDirectory elsewhere;
  elsewhere.Write("twin.json", twin.dump());

  bar.Manager().AddMockDirectory(elsewhere.Path());
  EXPECT_EQ(log.Next(1), Lines{"device-added"});
  EXPECT_EQ(bar.Manager().GetDevices(), std::vector{bar.Shared()});
  EXPECT_EQ(Get(*bar, "speaker_bass_level")->integer, 11);

  bar.Unplug();
  // Nothing announces the change of connection, so the test has to poll until the twin's value
  // appears.
  EXPECT_TRUE(Eventually([&] { return Get(*bar, "speaker_bass_level")->integer == 22; }));
  EXPECT_EQ(log.Next(0), Lines{});
}

TEST(DeviceManager, ABurstIsPublishedOnceEvenWhenItEndsWithAConnectionThatIsDropped) {
  const OutputCapture output;
  const TemporaryDirectory folder;
  constexpr char Bar[] = R"({"type": "qorb5", "buildType": "release", "state": {"firmwareVersion": "3.0.0"}})";
  // The two bars carry no serial number and become two devices. The third file has an unknown
  // type, so the last arrival in the queue adds nothing.
  const std::filesystem::path files[] = {folder.Write("a.json", Bar), folder.Write("b.json", Bar),
                                         folder.Write("c.json", R"({"type": "toaster"})")};
  utilities::event::Publisher<std::string> listeners;
  EventRecorder<std::string> events(listeners);
  device::DeviceList list(listeners, false, platform::DefaultLinkPort);
  {
    // The first arrival is held up until the others are queued behind it.
    const network::transport::FileChannel first(files[0]);
    // The lock ends with the inner block. It has to be gone before WaitForQueue, or the first
    // arrival would still be held up while the test waits for it.
    const auto lock = first.LockFile();
    for (const std::filesystem::path& file : files) {
      list.OnConnectionChanged({std::make_shared<network::physical::FileConnection>(file), true});
    }
  }
  list.WaitForQueue();
  // Three arrivals give one event. It has to be published even though the arrival that empties the
  // queue is dropped.
  EXPECT_EQ(events.Events(), Lines{"device-added"});
  EXPECT_EQ(list.GetDevices().size(), 2U);
  EXPECT_EQ(output.Text(), "unable to initialize device\n");
}

TEST(DeviceManager, TheDevicesOfAMockServerAreThereWhenItsSessionHasBeenAdded) {
  const OutputCapture quiet;
  FakeMockServer server;
  const std::string barId = server.AddDevice("qorb5");
  server.AddDevice("VEXA_SystemHub");
  DeviceManager manager({});
  EventRecorder<std::string> events(manager);
  std::ostringstream log;
  const auto addSession = [&](const std::string& token) {
    return manager.AddMockServerSession(log, FakeMockServer::Address, server.Port(), token);
  };

  EXPECT_FALSE(addSession("not a token"));
  ASSERT_TRUE(addSession(FakeMockServer::Token));
  std::vector<std::string> types;
  // Read without waiting: the devices must already be listed when addSession returns.
  for (const auto& device : manager.GetDevices()) {
    types.push_back(device->GetDeviceType());
  }
  EXPECT_THAT(types, testing::UnorderedElementsAre("qorb5", "VEXA"));
  // A working session blocks a second one, even with a valid token.
  EXPECT_FALSE(addSession(FakeMockServer::Token));
  EXPECT_THAT(log.str(), testing::EndsWith("A mock client connection already exists.\n"));

  server.RemoveDevice(barId);
  EXPECT_TRUE(events.WaitFor([](const std::string& event) { return event == "device-removed"; }));
  EXPECT_EQ(AwaitOnlyDevice(manager)->GetDeviceType(), "VEXA");
}

TEST(DeviceManager, ASessionAddedRightAfterABrokenOneTakesItsPlace) {
  const OutputCapture quiet;
  const ScopedClockFactors rareScans({.pause = 1, .timeout = 10});
  // Held in an optional so that the server can be destroyed in the middle of the test. It has two
  // devices and the next server one, so a final count of one shows that both old devices are gone.
  std::optional<FakeMockServer> broken(std::in_place);
  broken->AddDevice("qorb5");
  broken->AddDevice("qorb5");
  FakeMockServer next;
  next.AddDevice("qorb5");
  DeviceManager manager({});
  std::ostringstream log;
  ASSERT_TRUE(manager.AddMockServerSession(log, FakeMockServer::Address, broken->Port(), FakeMockServer::Token));
  const auto device = manager.GetDevices().at(0);

  broken.reset();
  // The failed read shows that the connection is dead while its session has not been replaced yet.
  // The next call has to accept a new session here, where a working one would have made it refuse.
  EXPECT_FALSE(Get(*device, "speaker_bass_level")->Ok());
  ASSERT_TRUE(manager.AddMockServerSession(log, FakeMockServer::Address, next.Port(), FakeMockServer::Token));

  EXPECT_FALSE(device->IsConnected());
  ASSERT_EQ(manager.GetDevices().size(), 1u);
  EXPECT_TRUE(Get(*manager.GetDevices().front(), "speaker_bass_level")->Ok());
}

TEST(DeviceManager, WithoutMonitorsThereIsNothingToFind) {
  // Without monitors a directory can be neither added nor removed, and the default device is null.
  DeviceManager manager({.file = true, .mode = DeviceManager::Mode::WithoutMonitors});
  EXPECT_FALSE(manager.AddMockDirectory("anywhere"));
  EXPECT_FALSE(manager.RemoveMockDirectory("anywhere"));
  EXPECT_TRUE(manager.GetDevices().empty());
  EXPECT_EQ(manager.GetDefaultDevice(), nullptr);
}

TEST(DeviceManager, ShutdownAnswersConcurrentGetsAndLeavesTheDeviceHarmless) {
  SimulatedProduct bar({.type = ProductType::Qorb9});
  // Gives the shutdown a running monitor to end as well. The same call has to fail once the
  // manager is gone.
  ASSERT_TRUE(bar->StartVamMicRmsMonitor());
  std::atomic<int> answered = 0;
  std::vector<std::jthread> callers;
  for (int i = 0; i < 4; ++i) {
    callers.emplace_back([&] {
      device::command::ResponsePtr response;
      // Each caller runs until its first failure, so it ends only if the shutdown makes the
      // pending or next get return. That answer has to be the missing connection and no other
      // error.
      while ((response = Get(*bar, "speaker_bass_level"))->Ok()) {
        ++answered;
      }
      EXPECT_EQ(response->status, "ErrorNoActiveConnection");
    });
  }
  // Makes sure that gets are in progress when the manager is destroyed.
  EXPECT_TRUE(Eventually([&] { return answered > 20; }));
  bar.DestroyManager();
  // Destroying the threads joins them, so their checks are finished here. A get that stayed
  // blocked after the shutdown would make the test hang at this point.
  callers.clear();

  EXPECT_FALSE(bar->IsConnected());
  EXPECT_FALSE(bar->IsUsbConnected());
  EXPECT_FALSE(bar->StartVamMicRmsMonitor());
  EXPECT_EQ(Set(*bar, "devadmin_reset", {0})->status, "ErrorNoActiveConnection");
  EXPECT_EQ(bar->GetDeviceType(), "qorb9");
}

TEST(DeviceManager, ShutdownEndsTheWaitForAQorb7InSilence) {
  SimulatedProduct bar({.type = ProductType::Qorb7});
  DeviceLog log(*bar, &bar.Manager());
  // With the timeout this long, the wait cannot end by itself during the test; only the shutdown
  // can end it. The empty log then shows that no disconnection or removal was announced.
  const ScopedClockFactors endless({.timeout = 1000});
  bar.Unplug();
  ASSERT_TRUE(Eventually([&] { return bar->IsAwaitingReconnect(); }));
  bar.DestroyManager();
  EXPECT_EQ(log.Next(0), Lines{});
}

TEST(DeviceManager, AReturnedQorb7KeepsItsMediaDeviceWhileItSettlesAndShutdownEndsThatPause) {
  FakeSoundSystem sound;
  UsbBench bench({.productId = 1});
  Device& bar = bench.Start({.usb = true, .cleanMedia = true});
  sound.AddDevnode({.info = {"coming up", "QORB7"}});
  EventRecorder<device::connection::Event> events(bar.Events().connection);

  // At their true length, the two pauses that precede "reconnected" leave ample time to cut in.
  const ScopedClockFactors real({.pause = 1, .timeout = 1000});
  const PauseRecorder pauses;
  bench.Replug();
  // The first 5 s pause has begun, so the device is back but "reconnected" is still to come.
  // Destroying the manager now has to cut that pause short.
  ASSERT_TRUE(Eventually([&] { return pauses.Count(5s) > 0; }));
  bench.manager.reset();
  // No change to the sound devices means that the media device was left alone throughout the
  // absence and the shutdown.
  EXPECT_EQ(sound.Changes(), Lines{});
  // Counts only events that carry the device's own id; events of its components are allowed.
  EXPECT_EQ(std::ranges::count(events.Events(), bar.GetDeviceId(), &device::connection::Event::id), 0);
}

}  // namespace
}  // namespace zelmar::test
