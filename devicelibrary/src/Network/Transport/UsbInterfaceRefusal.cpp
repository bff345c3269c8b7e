#include "Network/Transport/UsbInterfaceRefusal.h"

#include <cstdint>

namespace zelmar::network::transport {
namespace {

constexpr std::int64_t ErrorAccessDenied = 5;

}  // namespace

// The system opens the collections of keyboards, mice, pens and touch screens for itself alone, and denies reading and
// writing to every other handle for as long as they are there. What else refuses an open passes: a program that holds
// an interface without sharing it (a sharing violation on a collection, a denial on a WinUSB interface, which serves
// one handle at a time) lets go of it in time, and an interface that is not ready yet becomes so.
bool MayOpenLater(const UsbInterfaceRefusal& refusal) {
  using Cause = UsbInterfaceRefusal::Cause;
  switch (refusal.cause) {
    case Cause::NothingToUse:
      return false;
    case Cause::NotFound:
    case Cause::BeingOpened:
    case Cause::DeviceLeft:
      return true;
    case Cause::Refused:
      return !(refusal.kind == UsbInterfaceKind::HidCollection && refusal.failure.call == "CreateFile" &&
               refusal.failure.code == ErrorAccessDenied);
  }
  return true;
}

}  // namespace zelmar::network::transport
