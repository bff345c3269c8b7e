#include "Network/Transport/UsbInterfaceHandles.h"

#include <gmock/gmock.h>

#include <atomic>
#include <functional>
#include <future>
#include <thread>
#include <utility>

namespace zelmar::network::transport {
namespace {

const platform::Guid Bar{0xBA, 1, 2, {}};

class OpenChannel final : public Channel {
 public:
  OpenChannel() : Channel(ChannelType::Bulk, L"open") {}
  std::uint32_t GetMaxWriteSize() const override { return 64; }
  std::uint32_t GetMaxReadSize() const override { return 64; }
};

// Runs `closing` as its handle closes.
class ClosingChannel final : public Channel {
 public:
  explicit ClosingChannel(std::function<void()> closing)
      : Channel(ChannelType::Bulk, L"closing"), closing_(std::move(closing)) {}
  ~ClosingChannel() override { closing_(); }
  std::uint32_t GetMaxWriteSize() const override { return 64; }
  std::uint32_t GetMaxReadSize() const override { return 64; }

 private:
  std::function<void()> closing_;
};

std::shared_ptr<Channel> ChannelOf(const OpenedInterface& opened) {
  const auto* channel = std::get_if<std::shared_ptr<Channel>>(&opened);
  return channel != nullptr ? *channel : nullptr;
}

TEST(UsbInterfaceHandlesTest, GivesOutAnOpenChannelUntilItsLastUserLetsGo) {
  UsbInterfaceHandles handles;
  std::size_t opens = 0;
  const auto open = [&]() -> OpenedInterface {
    ++opens;
    return std::make_shared<OpenChannel>();
  };
  std::shared_ptr<Channel> first = ChannelOf(handles.Open(Bar, UsbInterfaceKind::WinUsb, L"\\\\?\\USB#MI_04", open));
  const std::weak_ptr<Channel> watched = first;
  EXPECT_EQ(ChannelOf(handles.Open(Bar, UsbInterfaceKind::WinUsb, L"\\\\?\\usb#mi_04", open)), first);
  EXPECT_NE(ChannelOf(handles.Open(Bar, UsbInterfaceKind::HidCollection, L"\\\\?\\usb#mi_04", open)), first);
  EXPECT_EQ(opens, 2U);

  first.reset();
  EXPECT_TRUE(watched.expired());
  EXPECT_NE(ChannelOf(handles.Open(Bar, UsbInterfaceKind::WinUsb, L"\\\\?\\usb#mi_04", open)), nullptr);
  EXPECT_EQ(opens, 3U);
}

// WinUSB would refuse a second open while the first is under way. If the first gives nothing, the second makes its own
// try.
TEST(UsbInterfaceHandlesTest, AnOpenUnderWayOnAnotherThreadIsWaitedForAndShared) {
  for (const bool firstOpens : {true, false}) {
    SCOPED_TRACE(firstOpens ? "first open succeeds" : "first open refused");
    UsbInterfaceHandles handles;
    std::promise<void> entered;
    std::promise<void> proceed;
    const std::shared_future<void> proceeding = proceed.get_future().share();
    auto first = std::async(std::launch::async, [&] {
      return ChannelOf(handles.Open(Bar, UsbInterfaceKind::WinUsb, L"mi_04", [&]() -> OpenedInterface {
        entered.set_value();
        proceeding.wait();
        if (!firstOpens) {
          return UsbInterfaceRefusal{.kind = UsbInterfaceKind::WinUsb, .failure = {"CreateFile", 5}};
        }
        return std::make_shared<OpenChannel>();
      }));
    });
    entered.get_future().wait();
    std::atomic<int> secondOpens = 0;
    auto second = std::async(std::launch::async, [&] {
      return ChannelOf(handles.Open(Bar, UsbInterfaceKind::WinUsb, L"mi_04", [&]() -> OpenedInterface {
        ++secondOpens;
        return std::make_shared<OpenChannel>();
      }));
    });
    proceed.set_value();
    const std::shared_ptr<Channel> firstChannel = first.get();
    const std::shared_ptr<Channel> secondChannel = second.get();
    ASSERT_NE(secondChannel, nullptr);
    EXPECT_EQ(secondChannel, firstOpens ? firstChannel : secondChannel);
    EXPECT_EQ(firstChannel == nullptr, !firstOpens);
    EXPECT_EQ(secondOpens, firstOpens ? 0 : 1);
  }
}

// An open that the device's departure overtakes may have reached the device that left or the one that came back.
TEST(UsbInterfaceHandlesTest, AnOpenThatTheDepartureOvertakesIsLetGoOfAndTheNextOpensAfresh) {
  UsbInterfaceHandles handles;
  std::weak_ptr<Channel> overtaken;
  const OpenedInterface opened = handles.Open(Bar, UsbInterfaceKind::WinUsb, L"mi_04", [&]() -> OpenedInterface {
    handles.Forget(Bar);
    auto channel = std::make_shared<OpenChannel>();
    overtaken = channel;
    return channel;
  });
  ASSERT_TRUE(std::holds_alternative<UsbInterfaceRefusal>(opened));
  EXPECT_EQ(std::get<UsbInterfaceRefusal>(opened).cause, UsbInterfaceRefusal::Cause::DeviceLeft);
  EXPECT_TRUE(MayOpenLater(std::get<UsbInterfaceRefusal>(opened)));
  EXPECT_TRUE(overtaken.expired());

  // A channel that was open when the device left stays with its users, but is not given out again.
  const std::shared_ptr<Channel> before =
      ChannelOf(handles.Open(Bar, UsbInterfaceKind::WinUsb, L"mi_04", [] { return std::make_shared<OpenChannel>(); }));
  handles.Forget(Bar);
  const std::shared_ptr<Channel> after =
      ChannelOf(handles.Open(Bar, UsbInterfaceKind::WinUsb, L"mi_04", [] { return std::make_shared<OpenChannel>(); }));
  EXPECT_NE(after, nullptr);
  EXPECT_NE(after, before);
}

// Windows tells of a departure late: a channel opened before may be on the device that came back, and keep an
// interface from it. Its release is told of once the handle has closed, when an open of that interface was refused
// beside it, also if the last user let go while that open was under way.
TEST(UsbInterfaceHandlesTest, TellsOfTheReleaseOfADepartedDevicesChannelBesideWhichAnOpenWasRefused) {
  const auto refused = []() -> OpenedInterface {
    return UsbInterfaceRefusal{.kind = UsbInterfaceKind::WinUsb, .failure = {"CreateFile", 5}};
  };
  const auto opens = []() -> OpenedInterface { return std::make_shared<OpenChannel>(); };
  for (const bool refusedBeside : {true, false}) {
    for (const bool letGoDuringTheOpen : {false, true}) {
      SCOPED_TRACE(testing::Message() << (refusedBeside ? "refused" : "opened") << " beside it, let go of "
                                      << (letGoDuringTheOpen ? "during" : "after") << " that open");
      UsbInterfaceHandles handles;
      bool releaseToldWhileClosing = true;
      std::shared_ptr<Channel> departed =
          ChannelOf(handles.Open(Bar, UsbInterfaceKind::WinUsb, L"mi_04", [&]() -> OpenedInterface {
            return std::make_shared<ClosingChannel>([&] { releaseToldWhileClosing = handles.TakeReleasedBlockers(); });
          }));
      std::shared_ptr<Channel> otherUser = departed;
      handles.Forget(Bar);
      departed.reset();
      const OpenedInterface beside = handles.Open(Bar, UsbInterfaceKind::WinUsb, L"MI_04", [&] {
        if (letGoDuringTheOpen) {
          otherUser.reset();
          EXPECT_FALSE(handles.TakeReleasedBlockers());
        }
        return refusedBeside ? refused() : opens();
      });
      if (!letGoDuringTheOpen) {
        EXPECT_FALSE(handles.TakeReleasedBlockers());
        otherUser.reset();
      }
      EXPECT_FALSE(releaseToldWhileClosing);
      EXPECT_EQ(handles.TakeReleasedBlockers(), refusedBeside);
      EXPECT_FALSE(handles.TakeReleasedBlockers());
    }
  }
}

// The departure may be heard of while an open is under way on the device that came back: until that open has ended and
// its handle has closed, the system refuses the interface to the returned device's connection.
TEST(UsbInterfaceHandlesTest, TellsOfTheReleaseOfAnOpenThatTheDepartureOvertookBesideWhichAnOpenWasRefused) {
  UsbInterfaceHandles handles;
  bool refusedBeside = false;
  const OpenedInterface overtaken = handles.Open(Bar, UsbInterfaceKind::WinUsb, L"mi_04", [&]() -> OpenedInterface {
    handles.Forget(Bar);
    const OpenedInterface beside = handles.Open(Bar, UsbInterfaceKind::WinUsb, L"MI_04", []() -> OpenedInterface {
      return UsbInterfaceRefusal{.kind = UsbInterfaceKind::WinUsb, .failure = {"CreateFile", 5}};
    });
    refusedBeside = std::holds_alternative<UsbInterfaceRefusal>(beside);
    EXPECT_FALSE(handles.TakeReleasedBlockers());  // The handle is about to be made.
    return std::make_shared<OpenChannel>();
  });
  ASSERT_TRUE(refusedBeside);
  ASSERT_TRUE(std::holds_alternative<UsbInterfaceRefusal>(overtaken));
  EXPECT_TRUE(handles.TakeReleasedBlockers());
  EXPECT_FALSE(handles.TakeReleasedBlockers());
}

// Whoever waits for TakeReleasedBlockers to have news is told each time that it may: as a departed device's channel
// closes, whoever lets go of it, and as an open that began beside it ends. A channel of a device that is still there
// tells nobody, and nobody is told once the subscription has ended.
TEST(UsbInterfaceHandlesTest, TellsItsSubscriberWhenADepartedDevicesChannelMayHaveBeenReleasedAndOnlyThen) {
  const auto refused = []() -> OpenedInterface {
    return UsbInterfaceRefusal{.kind = UsbInterfaceKind::WinUsb, .failure = {"CreateFile", 5}};
  };
  const auto opens = []() -> OpenedInterface { return std::make_shared<OpenChannel>(); };
  for (const bool letGoDuringTheOpen : {false, true}) {
    SCOPED_TRACE(letGoDuringTheOpen ? "let go of during the open beside it" : "let go of after the open beside it");
    UsbInterfaceHandles handles;
    std::atomic<std::size_t> told = 0;
    utilities::event::Subscription subscription = handles.SubscribeToReleases([&] { ++told; });
    ChannelOf(handles.Open(Bar, UsbInterfaceKind::WinUsb, L"mi_04", opens)).reset();
    EXPECT_EQ(told, 0U);

    std::shared_ptr<Channel> departed = ChannelOf(handles.Open(Bar, UsbInterfaceKind::WinUsb, L"mi_04", opens));
    handles.Forget(Bar);
    EXPECT_EQ(told, 0U);
    const OpenedInterface beside = handles.Open(Bar, UsbInterfaceKind::WinUsb, L"mi_04", [&] {
      if (letGoDuringTheOpen) {
        std::jthread([&] { departed.reset(); }).join();
        EXPECT_EQ(told, 1U);
        EXPECT_FALSE(handles.TakeReleasedBlockers());  // The open under way may yet be refused.
      }
      return refused();
    });
    if (letGoDuringTheOpen) {
      EXPECT_EQ(told, 2U);
    } else {
      EXPECT_EQ(told, 0U);
      departed.reset();
      EXPECT_EQ(told, 1U);
    }
    EXPECT_TRUE(handles.TakeReleasedBlockers());

    // An open that the departure overtakes lets go of its channel as it returns.
    const std::size_t before = told;
    const OpenedInterface overtaken = handles.Open(Bar, UsbInterfaceKind::HidCollection, L"col01", [&] {
      handles.Forget(Bar);
      return opens();
    });
    EXPECT_TRUE(std::holds_alternative<UsbInterfaceRefusal>(overtaken));
    EXPECT_EQ(told, before + 1);

    subscription.Unsubscribe();
    departed = ChannelOf(handles.Open(Bar, UsbInterfaceKind::WinUsb, L"mi_04", opens));
    handles.Forget(Bar);
    departed.reset();
    EXPECT_EQ(told, before + 1);
  }
}

}  // namespace
}  // namespace zelmar::network::transport
