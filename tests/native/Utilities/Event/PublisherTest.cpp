#include "Utilities/Event/Publisher.h"

#include <gmock/gmock.h>

#include <atomic>
#include <thread>

#include "Utilities/Event/Monitor.h"
#include "Utilities/Signal.h"
#include "support/EventRecorder.h"
#include "support/Services/OutputCapture.h"

namespace zelmar::utilities::event {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;

class PublisherTest : public testing::Test {
 protected:
  Subscription Listen(char name) {
    return publisher_.Subscribe([this, name](int) { calls_ += name; });
  }

  std::string PublishAndListCalls() {
    publisher_.Publish(0);
    return std::exchange(calls_, {});
  }

  Publisher<int> publisher_;
  std::string calls_;
};

TEST_F(PublisherTest, CallsInOrderThoseWhoseTokensAreKept) {
  Subscription a = Listen('a');
  Subscription b = Listen('b');
  Subscription c = Listen('c');
  EXPECT_EQ(PublishAndListCalls(), "abc");
  b.Unsubscribe();
  EXPECT_EQ(PublishAndListCalls(), "ac");
  a = Listen('d');
  {
    const Subscription moved = std::move(c);
    EXPECT_EQ(PublishAndListCalls(), "cd");
  }
  EXPECT_EQ(PublishAndListCalls(), "d");
}

TEST_F(PublisherTest, ReportsAThrowingHandlerAndGoesOn) {
  const test::OutputCapture output;
  Subscription thrower = publisher_.Subscribe([](int) { throw std::runtime_error("x"); });
  const Subscription a = Listen('a');
  EXPECT_EQ(PublishAndListCalls(), "a");
  EXPECT_EQ(output.Text(), "couldn't make callback\nx\n");

  thrower = publisher_.Subscribe([](int) { throw 42; });
  EXPECT_THROW(publisher_.Publish(0), int);
  std::thread([&] { thrower.Unsubscribe(); }).join();  // Hangs if the call still counts as under way.
}

TEST_F(PublisherTest, AHandlerMayChangeTheSubscriptions) {
  Subscription own;
  Subscription later;
  own = publisher_.Subscribe([&, name = std::string(100, 'a')](int) {
    own = Listen('c');
    later.Unsubscribe();
    calls_ += name.front();
  });
  later = Listen('b');
  EXPECT_EQ(PublishAndListCalls(), "a");
  EXPECT_EQ(PublishAndListCalls(), "c");
}

TEST_F(PublisherTest, ReleaseWaitsForACallOnAnotherThread) {
  Signal entered;
  bool finished = false;
  Subscription token;
  token = publisher_.Subscribe([&](int) {
    entered.Raise();
    platform::Sleep(1s);
    token.Unsubscribe();
    finished = true;
  });
  const std::jthread publishing([&] { publisher_.Publish(0); });
  entered.Wait();
  token.Unsubscribe();
  EXPECT_TRUE(finished);
}

TEST_F(PublisherTest, NoCallOutlastsItsTokenWhileOthersPublish) {
  const auto publish = [&](const std::stop_token& stop) {
    while (!stop.stop_requested()) {
      publisher_.Publish(0);
      std::this_thread::yield();
    }
  };
  std::atomic<int> released = -1;
  const std::jthread first(publish);
  const std::jthread second(publish);
  for (int round = 0; round < 200; ++round) {
    Signal called;
    Subscription token = publisher_.Subscribe([&, round](int) {
      called.Raise();
      EXPECT_LT(released, round);
    });
    called.Wait();
    token.Unsubscribe();
    released = round;
  }
}

TEST(Publisher, MayBeDestroyedBeforeItsTokensEvenByAHandler) {
  auto publisher = std::make_unique<Publisher<int>>();
  const Subscription destroyer = publisher->Subscribe([&](int) { publisher.reset(); });
  const test::EventRecorder<int> recorder(*publisher);
  publisher->Publish(7);
  EXPECT_THAT(recorder.Events(), ElementsAre(7));
}

TEST(Publisher, CopiesTheValueOnlyForSubscribersAndReportsAFailedCopy) {
  struct Fragile {
    Fragile() = default;
    Fragile(const Fragile&) { throw std::runtime_error("copied"); }
  };
  const test::OutputCapture output;
  Publisher<Fragile> publisher;
  publisher.Publish({});
  EXPECT_EQ(output.Text(), "");
  const Subscription token = publisher.Subscribe([](const Fragile&) {});
  publisher.Publish({});
  EXPECT_EQ(output.Text(), "copied\n");
}

class SleepyMonitor : public Monitor<std::string> {
 public:
  ~SleepyMonitor() override { Stop(); }

 private:
  void Run() override {
    Publish("began");
    while (!PauseUnlessStopped(1000h)) {
    }
    Publish("ended");
    throw 42;
  }
};

TEST(Monitor, RunsOneWorkerBetweenEachStartAndStop) {
  SleepyMonitor monitor;
  test::EventRecorder<std::string> recorder(monitor);
  monitor.Stop();
  for (int round = 0; round < 2; ++round) {
    monitor.Start();
    monitor.Start();
    ASSERT_TRUE(recorder.WaitForCount(1));
    monitor.Stop();
    EXPECT_THAT(recorder.Take(), ElementsAre("began", "ended"));
  }
}

TEST(Monitor, RefusesToBeStoppedFromItsOwnThread) {
  SleepyMonitor monitor;
  const Subscription token =
      monitor.Subscribe([&](const std::string&) { EXPECT_THROW(monitor.Stop(), std::system_error); });
  monitor.Start();
  monitor.Stop();
}

}  // namespace
}  // namespace zelmar::utilities::event
