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

// The back ends that differ from system to system. Posix/ and Windows/ each define both.
void InstallNativeServices();
void InstallNativeSockets();

}  // namespace zelmar::platform
