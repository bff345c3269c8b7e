#include "Platform/BaseServices.h"
#include "Platform/Posix/PosixMediaSystem.h"
#include "Platform/Posix/PosixUsb.h"
#include "Platform/Service.h"
#include "Platform/Sockets.h"

namespace zelmar::platform {
namespace {

bool InstallAll() {
  InstallPortableServices();
  InstallBaseServices();
  Service<Sockets>::Install(SystemSockets());
  InstallBackEnd<Usb, PosixUsb>();
  InstallBackEnd<MediaSystem, PosixMediaSystem>();
  return true;
}

}  // namespace

void InstallSystemServices() { [[maybe_unused]] static const bool installed = InstallAll(); }

}  // namespace zelmar::platform
