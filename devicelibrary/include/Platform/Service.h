#pragma once

#include <atomic>
#include <stdexcept>

namespace zelmar::platform {

// The process-wide implementation of one platform interface. Whoever assembles the program installs it at start-up.
// An implementation is never destroyed: threads may still be using it while the process exits.
template <typename Interface>
class Service {
 public:
  static void Install(Interface& implementation) { installed_ = &implementation; }

  static Interface& Get() {
    Interface* implementation = installed_;
    if (implementation == nullptr) {
      throw std::logic_error("The platform services are not installed.");
    }
    return *implementation;
  }

 private:
  static inline std::atomic<Interface*> installed_{nullptr};
};

// Installs the operating system's implementation of every interface. Repeated calls do nothing.
void InstallSystemServices();

}  // namespace zelmar::platform
