/*
 * Checks how cameras are listed, how single controls are read and written, and how extension unit
 * requests find their node. The listing runs on a fake USB tree, while the other tests hand their
 * doubles straight to UvcControls or UvcChannel. Strict mocks stand for the control sets, so a
 * call that no expectation covers fails the test. StorageNode keeps the bytes written to it, to be
 * compared with what is read back.
 */
#include "Network/Transport/UvcChannel.h"

#include <gmock/gmock.h>

#include "Utilities/Bytes.h"
#include "support/Usb/FakeUsbTree.h"

namespace zelmar::network::transport {
namespace {

using platform::Failure;
using platform::Guid;
using platform::Result;
using platform::VideoControlRange;
using platform::VideoControlValue;
using testing::_;
using testing::ElementsAre;
using testing::FieldsAre;
using testing::Return;
using testing::StrictMock;
using Direction = ExtensionUnitRequest::Direction;

// IsSupported must answer false for this code but true for the one below, which does not say that
// the control is missing.
constexpr Failure NotFound{"GetRange", 0x80070490};
constexpr Failure InvalidArgument{"GetRange", 0x80070057};
constexpr std::uint32_t Zoom = 3;

struct MockControls : platform::VideoControls {
  MOCK_METHOD(Result<VideoControlRange>, GetRange, (std::uint32_t), (override));
  MOCK_METHOD(Result<VideoControlValue>, Get, (std::uint32_t), (override));
  MOCK_METHOD(Result<>, Set, (std::uint32_t, VideoControlValue), (override));
};

// A node of one property set, whose controls hold what they were set to.
struct StorageNode final : platform::ExtensionNode {
  explicit StorageNode(Guid set) : propertySet(set) {}

  bool Supports(const Guid& set) override { return set == propertySet; }
  // The selector is part of the length, so 106 can only come from selector 6 of the node's own
  // set.
  std::uint32_t Length(const Guid& set, std::uint8_t selector) override { return Supports(set) ? 100U + selector : 0; }

  Result<> Get(const Guid& set, std::uint8_t selector, std::span<std::uint8_t> data) override {
    // A selector that was never set gets an empty entry here, so reading 3 bytes from it fails on
    // the size.
    if (!Supports(set) || controls[selector].size() != data.size()) {
      return InvalidArgument;
    }
    std::ranges::copy(controls[selector], data.begin());
    return {};
  }

  Result<> Set(const Guid& set, std::uint8_t selector, utilities::ByteView data) override {
    // The bytes are stored before the set is checked, so even a refused write leaves a trace that
    // the last test can look for.
    controls[selector] = utilities::ToBytes(data);
    return Supports(set) ? Result<>() : InvalidArgument;
  }

  const Guid propertySet;
  std::map<std::uint8_t, utilities::Bytes> controls;
};

test::FakeVideo Camera(std::wstring name, bool imageClass = false) {
  return {{.friendlyName = std::move(name), .nodes = {std::make_shared<StorageNode>(Guid{})}}, imageClass};
}

// Six cameras are plugged in and three are listed: one has no node, one cannot be opened and one
// fails to give its instance id. Old is plugged in first but comes last, because it is of the
// image class.
TEST(UvcChannelTest, ListsCamerasThenImagingDevicesThatCanBeOpenedAndControlled) {
  test::FakeUsbTree usb;
  const auto id = usb.Plug({.vendorId = 0x1AB2, .productId = 0xC3D, .serial = L"A", .video = Camera(L"Old", true)});
  usb.Plug({.productId = 0x11, .serial = L"7&1a2B&0", .video = Camera(L"New")});
  usb.Plug({.productId = 0x11, .serial = L"7&1a2B", .video = Camera(L"Shorter id")});
  usb.Plug({.serial = L"BARE", .video = test::FakeVideo{{.friendlyName = L"No controls"}}});
  usb.Plug({.serial = L"BUSY", .video = Camera(L"Busy")});
  usb.Plug({.serial = L"NAMELESS", .video = Camera(L"No instance id")});
  usb.Fail("OpenVideoInput", L"busy");
  usb.Fail("InstanceId", L"nameless");

  EXPECT_THAT(ListUvcProducts(), ElementsAre(FieldsAre(0x4C87, 0x11, L"New"), FieldsAre(0x4C87, 0x11, L"Shorter id"),
                                             FieldsAre(0x1AB2, 0xC3D, L"Old")));

  const auto channels = GetUvcChannelList(id);
  ASSERT_EQ(channels.size(), 1U);
  EXPECT_EQ(channels[0]->GetName(), L"Old");
}

TEST(UvcChannelTest, KeepsTheHalfOfAControlThatIsNotBeingSet) {
  const auto camera = std::make_shared<StrictMock<MockControls>>();
  const UvcControls controls(camera);
  EXPECT_CALL(*camera, GetRange(Zoom)).WillRepeatedly(Return(VideoControlRange{-10, 90, 5, 40, 3}));
  EXPECT_CALL(*camera, Get(Zoom)).WillRepeatedly(Return(VideoControlValue{55, 2}));
  const testing::InSequence inOrder;
  // The first pair keeps the flags 2 that were read, the second takes the low 32 bits of
  // 0x1'0000'003C, which are 60, the third keeps the value 55, and the last is the 40 and 3 of the
  // range.
  for (const auto& [value, flags] : {std::pair(-5, 2), {60, 1}, {55, 1}, {40, 3}}) {
    EXPECT_CALL(*camera, Set(Zoom, FieldsAre(value, flags))).WillOnce(Return(Result<>()));
  }

  EXPECT_TRUE(controls.Set(Zoom, -5));
  EXPECT_TRUE(controls.Set(Zoom, 0x1'0000'003C, 1));
  EXPECT_TRUE(controls.SetFlags(Zoom, 1));
  EXPECT_TRUE(controls.Reset(Zoom));
  EXPECT_THAT(controls.Get(Zoom), testing::Optional(FieldsAre(55, 2)));
}

TEST(UvcChannelTest, SetsNothingAfterAFailedRead) {
  const auto camera = std::make_shared<StrictMock<MockControls>>();
  const UvcControls controls(camera);
  EXPECT_CALL(*camera, GetRange(_)).WillOnce(Return(NotFound)).WillRepeatedly(Return(InvalidArgument));
  // Of the four calls after IsSupported, exactly two may get as far as this read. No Set is
  // expected, so a write made up from a failed read would fail the strict mock.
  EXPECT_CALL(*camera, Get(_)).Times(2).WillRepeatedly(Return(InvalidArgument));

  EXPECT_FALSE(controls.IsSupported(Zoom));
  EXPECT_TRUE(controls.IsSupported(Zoom));
  EXPECT_FALSE(controls.Get(Zoom));
  EXPECT_FALSE(controls.Set(Zoom, 1));
  EXPECT_FALSE(controls.SetFlags(Zoom, 1));
  EXPECT_FALSE(controls.Reset(Zoom));
}

TEST(UvcChannelTest, ASetOfControlsThatTheCameraLacksIsUnsupported) {
  const auto present = std::make_shared<StrictMock<MockControls>>();
  const UvcChannel channel({.videoProcAmp = present}, {});
  EXPECT_CALL(*present, GetRange(Zoom)).WillOnce(Return(VideoControlRange{}));

  EXPECT_TRUE(channel.VideoProcAmp().IsSupported(Zoom));
  EXPECT_FALSE(channel.CameraControl().IsSupported(Zoom));
  EXPECT_FALSE(channel.CameraControl().Get(Zoom));
  EXPECT_FALSE(channel.CameraControl().Set(Zoom, 1, 2));
}

TEST(UvcChannelTest, ReachesAnExtensionUnitOnceItsNodeIsLabelled) {
  const auto unknown = std::make_shared<StorageNode>(Guid{1});
  const auto unit23 = std::make_shared<StorageNode>(Guid{23});
  UvcChannel channel({.nodes = {unknown, unit23}}, {});
  utilities::Bytes sent{1, 2, 3};
  utilities::Bytes read(3);
  EXPECT_FALSE(channel.ExtensionUnitTransfer({Direction::Set, {23, 5}, sent}));

  // No node has the set of unit 16. Units 23 and 25 share one set, but the node goes to 23 alone.
  const ExtensionUnit units[] = {{16, Guid{16}}, {23, Guid{23}}, {25, Guid{23}}};
  channel.LabelNodes(units);

  EXPECT_TRUE(channel.ExtensionUnitTransfer({Direction::Set, {23, 5}, sent}));
  EXPECT_TRUE(channel.ExtensionUnitTransfer({Direction::Get, {23, 5}, read}));
  EXPECT_EQ(read, sent);
  EXPECT_FALSE(channel.ExtensionUnitTransfer({Direction::Get, {23, 4}, read}));
  EXPECT_EQ(channel.GetExtensionUnitLength({23, 6}), 106U);
  // Unit 0 was never described, and must not lead to the node that was left without a label.
  for (const std::uint8_t absent : {0, 16, 25}) {
    EXPECT_FALSE(channel.ExtensionUnitTransfer({Direction::Set, {absent, 5}, sent}));
    EXPECT_EQ(channel.GetExtensionUnitLength({absent, 6}), 0U);
  }
  EXPECT_TRUE(unknown->controls.empty());
}

}  // namespace
}  // namespace zelmar::network::transport
