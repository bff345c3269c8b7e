#include "Platform/BaseServices.h"
#include "Platform/Service.h"
#include "Platform/Sockets.h"
#include "Platform/Windows/Audio/WindowsMediaSystem.h"
#include "Platform/Windows/Usb/WindowsUsb.h"

namespace zelmar::platform {
namespace {

bool InstallAll() {
  InstallPortableServices();
  InstallBaseServices();
  Service<Sockets>::Install(SystemSockets());
  InstallBackEnd<Usb, WindowsUsb>();
  InstallBackEnd<MediaSystem, WindowsMediaSystem>();
  return true;
}

}  // namespace

void InstallSystemServices() { [[maybe_unused]] static const bool installed = InstallAll(); }

}  // namespace zelmar::platform
