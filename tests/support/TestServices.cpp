/*
 * Installs, once per process, the services that the tests run against.
 */
#include "support/TestServices.h"

#include "Platform/Service.h"
#include "support/ExactBinding.h"
#include "support/FakeSoundSystem.h"
#include "support/OutputCapture.h"
#include "support/ShortenedClock.h"
#include "support/TestLinkSettings.h"
#include "support/Usb/FakeUsbTree.h"

namespace zelmar::test {
namespace {

bool InstallAll() {
  // The system's services go in first, so that a fake for the same service is the later install.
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

// The static's initializer runs once, even if several threads call this together; later calls do
// nothing.
void InstallTestServices() { [[maybe_unused]] static const bool installed = InstallAll(); }

}  // namespace zelmar::test
