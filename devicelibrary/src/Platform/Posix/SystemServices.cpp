#include "Platform/BaseServices.h"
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
  return true;
}

}  // namespace

void InstallSystemServices() { [[maybe_unused]] static const bool installed = InstallAll(); }

}  // namespace zelmar::platform
