#include "support/Services/TestServices.h"

#include "Platform/Service.h"
#include "support/Services/ExactBinding.h"
#include "support/Services/FakeSoundSystem.h"
#include "support/Services/OutputCapture.h"
#include "support/Services/ShortenedClock.h"
#include "support/Services/TestLinkSettings.h"
#include "support/Usb/FakeUsbTree.h"

namespace zelmar::test {
namespace {

bool InstallAll() {
  platform::InstallSystemServices();
  InstallShortenedClock();
  InstallCapturableOutput();
  InstallExactBinding();
  InstallLoopbackLinkSettings();
  InstallFakeSoundServices();
  platform::Service<platform::Usb>::Install(FakeUsbService());
  return true;
}

}  // namespace

void InstallTestServices() { [[maybe_unused]] static const bool installed = InstallAll(); }

}  // namespace zelmar::test
