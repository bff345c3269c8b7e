#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <mutex>

#include "Platform/BackEnds.h"
#include "Platform/Com.h"
#include "Platform/DebuggerOutput.h"
#include "Platform/Guid.h"
#include "Platform/LocalTime.h"
#include "Platform/Posix/PosixMediaSystem.h"
#include "Platform/Posix/PosixUsb.h"

namespace zelmar::platform {
namespace {

class PosixDebuggerOutput final : public DebuggerOutput {
 public:
  void Write(std::string_view text) override { std::fwrite(text.data(), 1, text.size(), stderr); }
};

class PosixLocalTime final : public LocalTime {
 public:
  Result<std::tm> ToCalendar(std::time_t time) override {
    std::tm calendar{};
    if (localtime_r(&time, &calendar) == nullptr) {
      return Failure{"localtime_r", errno};
    }
    return calendar;
  }

  Result<std::time_t> FromCalendar(std::tm calendar) override {
    // The C library reloads the time zone here under a lock of its own, which ThreadSanitizer cannot see.
    const std::lock_guard lock(mutex_);
    const std::time_t time = std::mktime(&calendar);
    if (time == -1) {
      return Failure{"mktime", errno};
    }
    return time;
  }

 private:
  std::mutex mutex_;
};

class PosixGuidSource final : public GuidSource {
 public:
  Result<Guid> Create() override {
    Guid id;
    if (getentropy(&id, sizeof id) != 0) {
      return Failure{"getentropy", errno};
    }
    // The marks of a random GUID (RFC 4122): version 4, variant 1.
    id.data3 = (id.data3 & 0x0FFF) | 0x4000;
    id.data4[0] = (id.data4[0] & 0x3F) | 0x80;
    return id;
  }
};

class NoCom final : public Com {
 public:
  Result<> Initialize() override { return {}; }
  void Uninitialize() override {}
};

}  // namespace

void InstallNativeServices() {
  InstallBackEnd<DebuggerOutput, PosixDebuggerOutput>();
  InstallBackEnd<LocalTime, PosixLocalTime>();
  InstallBackEnd<GuidSource, PosixGuidSource>();
  InstallBackEnd<Com, NoCom>();
  InstallBackEnd<Usb, PosixUsb>();
  InstallBackEnd<MediaSystem, PosixMediaSystem>();
}

}  // namespace zelmar::platform
