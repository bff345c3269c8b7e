#include "support/Services/TestLinkSettings.h"

#include <mutex>
#include <utility>

#include "Platform/Immortal.h"
#include "Platform/Service.h"

namespace zelmar::test {
namespace {

class ReplaceableLinkSettings final : public platform::LinkSettingsSource {
 public:
  platform::LinkSettings Read() override {
    const std::lock_guard lock(mutex_);
    return settings_;
  }

  void Replace(platform::LinkSettings settings) {
    const std::lock_guard lock(mutex_);
    settings_ = std::move(settings);
  }

 private:
  std::mutex mutex_;
  platform::LinkSettings settings_{.deviceAddresses = {"127.255.0.2", "127.255.0.3"}, .eventBindHost = "127.255.0.1"};
};

ReplaceableLinkSettings& Source() {
  static const platform::Immortal<ReplaceableLinkSettings> source;
  return *source;
}

}  // namespace

void InstallLoopbackLinkSettings() { platform::Service<platform::LinkSettingsSource>::Install(Source()); }

void SetLinkSettings(platform::LinkSettings settings) { Source().Replace(std::move(settings)); }

}  // namespace zelmar::test
