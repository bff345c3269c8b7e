#include "Platform/BaseServices.h"
#include "Platform/Service.h"

namespace zelmar::platform {
namespace {

bool InstallAll() {
  InstallPortableServices();
  InstallBaseServices();
  return true;
}

}  // namespace

void InstallSystemServices() { [[maybe_unused]] static const bool installed = InstallAll(); }

}  // namespace zelmar::platform
