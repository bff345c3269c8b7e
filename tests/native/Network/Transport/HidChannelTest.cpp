#include "Network/Transport/HidChannel.h"

#include <gmock/gmock.h>

#include "support/Padded.h"
#include "support/Peers/ScriptedResponder.h"
#include "support/Services/OutputCapture.h"
#include "support/Services/ShortenedClock.h"
#include "support/Usb/FakeUsbTree.h"

namespace zelmar::network::transport {
namespace {

using test::Padded;
using testing::ElementsAre;
using testing::HasSubstr;
using utilities::Bytes;

std::vector<int> PagesOf(const platform::Guid& containerId) {
  std::vector<int> pages;
  for (const auto& channel : GetHidChannelList(containerId)) {
    pages.push_back(static_cast<int>(channel->GetUsagePage()));
  }
  return pages;
}

TEST(HidChannelTest, ListsTheCollectionsOfOneDeviceAndThoseThatNameNone) {
  test::FakeUsbTree usb;
  usb.Plug({.serial = L"OTHER", .hid = {{0x10}, {0x11}}});
  const auto id = usb.Plug({.serial = L"MINE", .hid = {{0x20}, {0x21}, {0x22}}});
  EXPECT_THAT(PagesOf(id), ElementsAre(0x20, 0x21, 0x22));

  usb.Fail("ContainerId", L"col02#other");
  usb.Fail("ListInterfaces", L"col01#mine");
  EXPECT_THAT(PagesOf(id), ElementsAre(0x11, 0x21, 0x22));
}

TEST(HidChannelTest, TheListEndsAtTheFirstCollectionThatCannotBeOpened) {
  const test::TraceCapture trace;
  test::FakeUsbTree usb;
  const auto id = usb.Plug({.containerId = platform::Guid{1, 2, 3}, .hid = {{0x20}, {0x21}, {0x22}}});
  usb.Fail("OpenHid", L"col02");

  EXPECT_THAT(PagesOf(id), ElementsAre(0x20));
  EXPECT_THAT(trace.Text(), HasSubstr("GetHidChannelList (00000001-0002-0003-0000-000000000000) ==>"));
  EXPECT_THAT(trace.Text(), HasSubstr("(Error-Base) OpenHid failed. Err: 31"));
  EXPECT_THAT(trace.Text(), HasSubstr("<== GetHidChannelList - channel_list size: 1  Err: 31"));
  EXPECT_FALSE(trace.Contains("No channel found"));

  EXPECT_THAT(PagesOf(platform::Guid{9}), ElementsAre());
  EXPECT_THAT(trace.Text(), HasSubstr("(Warning-Base) !!! No channel found !!!"));
}

TEST(HidChannelTest, MovesWholeReportsOfTheKindThatItsPageUses) {
  for (const bool interrupt : {false, true}) {
    SCOPED_TRACE(interrupt);
    const auto device = std::make_shared<test::ScriptedResponder>();
    const std::uint16_t page = interrupt ? 0xFFCC : 0xFFA2;
    test::FakeUsbTree usb;
    const auto id = usb.Plug({.hid = {{page, device, interrupt}}});
    const auto channel = GetHidChannelList(id).at(0);

    EXPECT_TRUE(channel->Write(Bytes{0x6A, 1}));
    EXPECT_TRUE(channel->Write(Bytes(70, 7)));
    EXPECT_THAT(device->Received(), ElementsAre(Padded({0x6A, 1}), Bytes(64, 7)));

    device->Queue({5, 6, 7});
    EXPECT_EQ(channel->Read(0x6A), Padded({5, 6, 7}));

    const test::PauseRecorder waits;
    EXPECT_EQ(channel->Read(0x6A), Padded({0x6A}));
    EXPECT_EQ(waits.Timeouts(), std::vector<platform::Duration>(interrupt ? 1 : 0, std::chrono::milliseconds(300)));

    usb.Unplug(id);
    device->Queue({5});
    EXPECT_FALSE(channel->Write(Bytes{0x6A}));
    EXPECT_EQ(channel->Read(0x68), Padded({0x68}));
  }
}

}  // namespace
}  // namespace zelmar::network::transport
