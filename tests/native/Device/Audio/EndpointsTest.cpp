/*
 * Checks how a device is matched with the endpoints of the sound system, and how leftover media
 * devnodes are found and removed. The tests fill a fake sound system with endpoints or devnodes,
 * may name a call that is to fail a given number of times, and then compare the result with the
 * captured output or the list of changes. One test installs the real system libraries instead and
 * puts the former ones back at its end.
 */
#include <gmock/gmock.h>

#include "Device/Audio/AudioDeviceList.h"
#include "Device/Audio/MediaDevnodeCleanup.h"
#include "Device/Command/Refusal.h"
#include "Platform/Service.h"
#include "Utilities/ScopeExit.h"
#include "support/Services/FakeSoundSystem.h"
#include "support/Services/OutputCapture.h"

namespace zelmar::device::audio {
namespace {

using command::UnsupportedCommandException;
using platform::AudioFlow;
using test::FakeSoundSystem;
using Changes = std::vector<std::string>;

constexpr EndpointKey Ours{{.data1 = 1}};

TEST(AudioDeviceList, TriesSixTimesToListTheDevices) {
  FakeSoundSystem sound;
  sound.AddEndpoint({L"speaker", Ours.containerId});
  const test::OutputCapture output;
  // Five failures leave the sixth attempt to succeed, while six use up all attempts and the lookup
  // throws. The output is compared after both lookups, so it also shows that the message comes
  // once and not for each attempt.
  sound.Fail("GetDevices", 5);
  EXPECT_NO_THROW(AudioDeviceList::Instance().FindDeviceEndpoint(Ours));
  sound.Fail("GetDevices", 6);
  EXPECT_THROW(AudioDeviceList::Instance().FindDeviceEndpoint(Ours), UnsupportedCommandException);
  EXPECT_EQ(output.Text(), "no success refreshing miniaudio devices. status: -3\n");
}

// The device owns the default output, but the default input belongs to another container, so it
// does not count as the default device.
TEST(AudioDeviceList, ADefaultDeviceBothPlaysAndRecords) {
  FakeSoundSystem sound;
  sound.AddEndpoint({L"speaker", Ours.containerId, AudioFlow::Render, true});
  sound.AddEndpoint({L"microphone", Ours.containerId, AudioFlow::Capture, false});
  sound.AddEndpoint({L"other", {.data1 = 2}, AudioFlow::Capture, true});
  EXPECT_FALSE(AudioDeviceList::Instance().IsDefaultDevice(Ours));
}

TEST(IsEndpointOfDevice, GoesOnPastAnEmptyFlowButNotPastAFailure) {
  FakeSoundSystem sound;
  sound.AddEndpoint({L"virtual", {}, AudioFlow::Capture});
  sound.AddEndpoint({L"microphone", Ours.containerId, AudioFlow::Capture});
  const test::OutputCapture output;
  EXPECT_TRUE(IsEndpointOfDevice(Ours, L"microphone"));
  // An empty key must match nothing, or an endpoint without a container would be taken for one of
  // the device's own.
  EXPECT_FALSE(IsEndpointOfDevice({}, L"virtual"));
  // Just one listing fails, so a search that went on to the capture flow would still find the
  // microphone. The false result shows that it stops.
  sound.Fail("ListEndpoints", 1);
  EXPECT_FALSE(IsEndpointOfDevice(Ours, L"microphone"));
  EXPECT_EQ(output.Text(), "No endpoints found.\nNo endpoints found.\nError!\nError!\n");
}

TEST(AudioDeviceList, FindsNoEndpointOfAnUnknownDeviceOnTheRealSystem) {
  using Library = platform::Service<platform::AudioLibrary>;
  using Media = platform::Service<platform::MediaSystem>;
  // The captures take the references before the installs below replace them, and the scope exit
  // restores them however the test ends.
  const utilities::ScopeExit restore([&library = Library::Get(), &media = Media::Get()] {
    Library::Install(library);
    Media::Install(media);
  });
  Library::Install(test::SystemAudioLibrary());
  Media::Install(test::SystemMediaSystem());

  const test::OutputCapture output;
  EXPECT_THROW(AudioDeviceList::Instance().FindDeviceEndpoint(Ours), UnsupportedCommandException);
  EXPECT_FALSE(AudioDeviceList::Instance().IsDefaultDevice(Ours));
  const auto context = Library::Get().OpenContext();
  EXPECT_TRUE(Media::Get().ListEndpoints(AudioFlow::Render).Ok());
}

TEST(MediaDevnodeCleanup, RemovesOnlyWhatBearsExactlyTheProductsName) {
  // The comparison is exact: "QORB7S" and "qorb7" stay. The third text counts for "described", but
  // not for "renamed", which bears another name. A rescan follows a removal, and a product without
  // a match changes nothing.
  const std::pair<ProductType, Changes> cases[] = {
      {ProductType::Qorb5, {"five", "rescan"}},
      {ProductType::Qorb7, {"named", "described", "rescan"}},
      {ProductType::Qorb9, {"nine", "rescan"}},
      {ProductType::VexaHub, {}},
  };
  for (const auto& [product, changes] : cases) {
    FakeSoundSystem sound;
    for (const platform::MediaDevnodeInfo& info : std::vector<platform::MediaDevnodeInfo>{
             {"five", "QORB5"},
             {"named", "QORB7", "USB Audio"},
             {"renamed", "Board room", "QORB7"},
             {"longer", "QORB7S"},
             {"lower", "qorb7"},
             {"", "QORB7"},
             {"nameless"},
             {"described", "", "QORB7"},
             {"nine", "Zelmar audio"},
         }) {
      sound.AddDevnode({info});
    }
    EXPECT_EQ(QORBMediaDevnodeCleanup(product), changes.empty() ? CleanupResult::NotFound : CleanupResult::Removed);
    EXPECT_EQ(sound.Changes(), changes);
  }
}

TEST(MediaDevnodeCleanup, GoesOnAfterARebootRequestAndStopsAtAFailure) {
  struct Case {
    std::int64_t errorOfSecond;
    const char* failingOnce;
    CleanupResult result;
    Changes changes;
  };
  // A reboot request from "a" does not stop the loop, but it decides the result and leaves out the
  // rescan. An error on "b" ends the loop, so "c" stays. A devnode that cannot be opened is passed
  // over, and with "a" goes its reboot request, hence plain Removed in the last case.
  const Case cases[] = {
      {0, "", CleanupResult::RebootRequired, {"a", "b", "c"}},
      {5, "", CleanupResult::AccessDenied, {"a"}},
      {31, "", CleanupResult::Failed, {"a"}},
      {0, "Identify", CleanupResult::Failed, {}},
      {0, "Open", CleanupResult::Removed, {"b", "c", "rescan"}},
  };
  for (const Case& given : cases) {
    FakeSoundSystem sound;
    sound.AddDevnode({.info = {"a", "QORB7"}, .needsReboot = true});
    sound.AddDevnode({.info = {"b", "QORB7"}, .removalError = given.errorOfSecond});
    sound.AddDevnode({.info = {"c", "QORB7"}});
    sound.Fail(given.failingOnce, 1);
    EXPECT_EQ(QORBMediaDevnodeCleanup(ProductType::Qorb7), given.result);
    EXPECT_EQ(sound.Changes(), given.changes);
  }
}

}  // namespace
}  // namespace zelmar::device::audio
