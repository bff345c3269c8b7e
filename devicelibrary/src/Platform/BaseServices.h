#pragma once

#include "Platform/Immortal.h"
#include "Platform/Service.h"

namespace zelmar::platform {

// Makes the one instance of a back end, and installs it.
template <typename Interface, typename BackEnd>
void InstallBackEnd() {
  static const Immortal<BackEnd> backEnd;
  Service<Interface>::Install(*backEnd);
}

// The clock, standard output, the link settings and the audio library, which are the same on every system.
void InstallPortableServices();

// Debugger output, local time, GUID creation and COM start-up. Each system has its own definition.
void InstallBaseServices();

}  // namespace zelmar::platform
