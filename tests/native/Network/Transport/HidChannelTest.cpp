#include "Network/Transport/HidChannel.h"

#include <gmock/gmock.h>

#include "Utilities/Format.h"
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

TEST(HidChannelTest, ACollectionThatCannotBeOpenedHidesNoneOfThoseAfterIt) {
  const test::TraceCapture trace;
  test::FakeUsbTree usb;
  const auto id = usb.Plug({.containerId = platform::Guid{1, 2, 3},
                            .hid = {{.usagePage = 0x01, .exclusive = true}, {0xFFA0}, {0xFFA2}, {0xFFCC}}});
  usb.Fail("OpenHid", L"col03");

  EXPECT_THAT(PagesOf(id), ElementsAre(0xFFA0, 0xFFCC));
  EXPECT_THAT(trace.Text(), HasSubstr("GetHidChannelList (00000001-0002-0003-0000-000000000000) ==>"));
  EXPECT_THAT(trace.Text(), HasSubstr("(Error-Base) CreateFile failed. Err: 5"));
  EXPECT_THAT(trace.Text(), HasSubstr("(Error-Base) OpenHid failed. Err: 31"));
  EXPECT_THAT(trace.Text(), HasSubstr("<== GetHidChannelList - channel_list size: 2  Err: 31"));
  EXPECT_FALSE(trace.Contains("No channel found"));
  EXPECT_EQ(usb.OpenHandles(), 0U);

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
    EXPECT_TRUE(channel->Write(Padded({7, 7}, 70)));
    EXPECT_FALSE(channel->Write(Bytes(70, 7)));
    EXPECT_THAT(device->Received(), ElementsAre(Padded({0x6A, 1}), Padded({7, 7})));

    device->Queue({5, 6, 7});
    EXPECT_EQ(channel->Read(0x6A), Padded({5, 6, 7}));

    // Unanswered, in either kind.
    const test::PauseRecorder waits;
    EXPECT_EQ(channel->Read(0x6A), Padded({0x6A}));
    EXPECT_THAT(waits.Timeouts(), ElementsAre(std::chrono::milliseconds(300)));

    usb.Unplug(id);
    device->Queue({5});
    EXPECT_FALSE(channel->Write(Bytes{0x6A}));
    EXPECT_EQ(channel->Read(0x68), Padded({0x68}));
  }
}

TEST(HidChannelTest, EachReportHasTheLengthThatTheCollectionDeclares) {
  for (const bool interrupt : {false, true}) {
    for (const std::uint16_t length : {65, 33}) {
      SCOPED_TRACE(testing::Message() << interrupt << " " << length);
      const test::TraceCapture trace;
      const auto device = std::make_shared<test::ScriptedResponder>();
      test::FakeUsbTree usb;
      const auto id =
          usb.Plug({.hid = {{interrupt ? std::uint16_t{0xFFCC} : std::uint16_t{0xFFA0}, device, interrupt, length}}});
      const auto channel = GetHidChannelList(id).at(0);
      EXPECT_EQ(channel->GetWriteLength(), length);
      EXPECT_THAT(trace.Text(),
                  HasSubstr(interrupt ? utilities::Format("input %u, output %u, feature 0", length, length)
                                      : utilities::Format("input 0, output 0, feature %u", length)));

      EXPECT_TRUE(channel->Write(Padded({0x6A, 1}, 64)));
      EXPECT_TRUE(channel->Write(Bytes(length, 9)));
      EXPECT_FALSE(channel->Write(Bytes(length + 1, 9)));
      EXPECT_THAT(device->Received(), ElementsAre(Padded({0x6A, 1}, length), Bytes(length, 9)));

      // A read gives all of a longer report, and a shorter one as if it were of 64 bytes.
      device->Queue(Bytes(length, 3));
      EXPECT_EQ(channel->Read(0x66), Padded(Bytes(length, 3), std::max<std::size_t>(length, 64)));
      EXPECT_EQ(channel->Read(0x66), Padded({0x66}));
    }
  }
}

}  // namespace
}  // namespace zelmar::network::transport
