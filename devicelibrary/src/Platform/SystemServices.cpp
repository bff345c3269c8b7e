#include <cstdio>
#include <thread>

#include "BuildSettings.h"
#include "Platform/BackEnds.h"
#include "Platform/Clock.h"
#include "Platform/LinkSettings.h"
#include "Platform/Miniaudio.h"
#include "Platform/StandardOutput.h"

namespace zelmar::platform {
namespace {

class SystemClock final : public Clock {
 public:
  TimePoint Now() override { return std::chrono::steady_clock::now(); }
  Duration PauseLength(Duration pause) override { return pause; }
  Duration TimeoutLength(Duration timeout) override { return timeout; }

  void Sleep(Duration pause) override {
    // Windows counts in whole milliseconds, and may wake a thread up to one timer tick early.
    const TimePoint end = Now() + pause;
    for (TimePoint now = Now(); now < end; now = Now()) {
      std::this_thread::sleep_for(std::chrono::ceil<std::chrono::milliseconds>(end - now));
    }
  }
};

class SystemStandardOutput final : public StandardOutput {
 public:
  void Write(std::string_view text) override {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
};

class BuildLinkSettings final : public LinkSettingsSource {
 public:
  LinkSettings Read() override {
    return {.deviceAddresses = {std::string(settings::LinkLocalAddress), std::string(settings::LanAddress)},
            .eventBindHost = std::string(settings::EventBindHost)};
  }
};

bool InstallAll() {
  InstallBackEnd<Clock, SystemClock>();
  InstallBackEnd<StandardOutput, SystemStandardOutput>();
  InstallBackEnd<LinkSettingsSource, BuildLinkSettings>();
  InstallBackEnd<AudioLibrary, Miniaudio>();
  InstallNativeServices();
  InstallNativeSockets();
  return true;
}

}  // namespace

void InstallSystemServices() { [[maybe_unused]] static const bool installed = InstallAll(); }

}  // namespace zelmar::platform
