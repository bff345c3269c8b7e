#include "Utilities/Logging/TraceAgent.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <sstream>
#include <thread>

#include "Platform/LocalTime.h"
#include "Platform/Service.h"
#include "support/Services/OutputCapture.h"

namespace {
thread_local std::size_t allocations = 0;
}  // namespace

// The allocator of this whole test program, which counts. Not inlined, or GCC would pair new with free and complain.
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  ++allocations;
  return std::malloc(std::max<std::size_t>(size, 1));
}
void* operator new(std::size_t size) {
  void* memory = operator new(size, std::nothrow);
  return memory != nullptr ? memory : throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { operator delete(memory); }

namespace zelmar::utilities::logging {
namespace {

using namespace std::chrono_literals;
using test::OutputCapture;
using testing::ElementsAre;
using testing::EndsWith;

// The lines of a trace, without their times.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line.substr(line.find('(')));
  }
  return lines;
}

class TraceAgentTest : public testing::Test {
 protected:
  void Note(const char* message, TraceLevel level = TraceLevel::Info, TraceKind kind = TraceKind::Base) {
    agent_.Trace(level, kind, {}, "%s", message);
  }

  std::vector<std::string> Dump(std::uint16_t count = 100) const {
    std::ostringstream out;
    agent_.Dump(out, count);
    return Lines(out.str());
  }

  TraceAgent agent_;
  const OutputCapture debugger_{OutputCapture::Output::Debugger};
};

TEST_F(TraceAgentTest, KeepsTheNewestEntriesUntilInitializedAgain) {
  agent_.Initialize(3, false);
  EXPECT_THAT(Dump(), ElementsAre("(Base-Base) Initialized tracing with 3 max entries and debug_print: false "));
  for (const char* message : {"A", "B", "C", "D"}) {
    Note(message);
  }
  EXPECT_THAT(Dump(), ElementsAre("(Info-Base) B ", "(Info-Base) C ", "(Info-Base) D "));
  EXPECT_THAT(Dump(1), ElementsAre("(Info-Base) D "));

  agent_.SetContext(std::make_shared<TraceContext>());
  agent_.Initialize(0, true);
  Note("E");
  EXPECT_THAT(Dump(), ElementsAre());
  EXPECT_EQ(agent_.GetContext(), nullptr);
  EXPECT_EQ(debugger_.Text(), "");
}

TEST_F(TraceAgentTest, TheFilterGovernsMirrorAndDumpButNotTheRing) {
  agent_.SetFilter(TraceLevel::Error, {TraceKind::Pkt});
  agent_.Initialize(10, true);
  Note("A", TraceLevel::Error, TraceKind::Pkt);
  Note("B", TraceLevel::Warning, TraceKind::Pkt);
  Note("C", TraceLevel::Error, TraceKind::Cmd);
  EXPECT_THAT(Lines(debugger_.Text()), ElementsAre("(Error-Pkt) A "));
  EXPECT_THAT(Dump(), ElementsAre("(Error-Pkt) A "));
  EXPECT_THAT(Dump(2), ElementsAre());

  agent_.SetFilter(TraceLevel::All, {});
  EXPECT_THAT(Dump(2), ElementsAre("(Warning-Pkt) B ", "(Error-Cmd) C "));
}

TEST_F(TraceAgentTest, AnEntryKeepsTheContextAsItWas) {
  agent_.Initialize(3, false);
  const auto context = std::make_shared<TraceContext>(TraceKind::Cmd, 10300);
  agent_.SetContext(context);
  Note("A");
  context->flags = 1;
  agent_.SetContext(std::make_shared<TraceContext>());
  Note("B");
  agent_.SetContext(nullptr);
  Note("C", TraceLevel{7}, TraceKind{3});
  EXPECT_THAT(Dump(), ElementsAre("(Info-Base) (Ctx:Cmd-flags: 10300) A ", "(Info-Base) () B ", "(-) C "));
}

TEST_F(TraceAgentTest, TracingMayOverlapInitializationAndContextUpdates) {
  const auto context = std::make_shared<TraceContext>(TraceKind::Cmd);
  std::jthread tracer([&](const std::stop_token& stop) {
    while (!stop.stop_requested()) {
      Note("A");
    }
  });
  for (std::uint16_t round = 0; round < 300; ++round) {
    agent_.Initialize(round % 3, false);
    agent_.SetContext(context);
    ++context->flags;
    EXPECT_LE(Dump().size(), round % 3U);
  }
}

TEST(TraceEntry, PrintsLocalTimeAndAtMost64Bytes) {
  const auto time = platform::Service<platform::LocalTime>::Get().FromCalendar(
      {.tm_sec = 5, .tm_min = 4, .tm_hour = 13, .tm_mday = 2, .tm_mon = 0, .tm_year = 109, .tm_isdst = -1});
  TraceEntry entry(TraceLevel::Verbose, TraceKind::Pkt, nullptr);
  entry.time = std::chrono::system_clock::from_time_t(*time) + 42'999us;
  entry.message = "sent";
  entry.SetData(Bytes(100, 0x0A));
  std::string bytes;
  for (int count = 0; count < 64; ++count) {
    bytes += "0a ";
  }
  EXPECT_EQ(entry.ToLine(), "01/02/09 13:04:05.042(Verbose-Pkt) sent Buf:" + bytes + "\n");
}

TEST(Trace, CostsNoAllocationUntilTracingIsOn) {
  const Bytes data{0x00, 0xFF};
  const auto countAllocations = [&] {
    const std::size_t before = allocations;
    Trace(TraceLevel::Info, TraceKind::Base, "a message too long for a short string: %d", 1);
    TraceBytes(TraceLevel::Fatal, TraceKind::Pkt, data, "reply %u", 2U);
    return allocations - before;
  };
  EXPECT_EQ(countAllocations(), 0U);

  const test::TraceCapture trace;
  EXPECT_GT(countAllocations(), 0U);
  EXPECT_THAT(trace.Text(), EndsWith("(Fatal-Pkt) reply 2 Buf:00 ff \n"));
}

}  // namespace
}  // namespace zelmar::utilities::logging
