/*
 * Walks the USB tree depth first, from the host controllers through their root hubs to the child
 * hubs, until it meets the wanted device. EnumerateHubPorts asks about the ports in turn: a hub
 * leads through SearchChildHub back to EnumerateHubPorts, and a connected device goes to
 * ExamineDevice, which compares product and serial. An empty Found means that the search goes on,
 * while a set one ends the loops at every level on the way back up. The helpers before the class
 * read descriptors and speed through the hub, and trace what fails.
 */
#include "Network/Physical/UsbHubWalk.h"

#include <optional>
#include <string_view>

#include "Network/Transport/UsbClasses.h"
#include "Platform/Usb/Usb.h"
#include "Utilities/ByteReader.h"
#include "Utilities/Logging/TraceAgent.h"
#include "Utilities/Substrings.h"
#include "Utilities/Text.h"

namespace zelmar::network::physical {
namespace {

using platform::UsbDescriptorType;
using platform::UsbHub;
using platform::UsbPort;
using platform::UsbPortSpeed;
using utilities::ByteReader;
using utilities::WideToUtf8;
using utilities::logging::Trace;
using utilities::logging::TraceKind;
using utilities::logging::TraceLevel;

constexpr TraceLevel Info = TraceLevel::Info;
constexpr TraceKind Base = TraceKind::Base;

// Set once the device has been found, even if its speed is Unknown.
using Found = std::optional<UsbSpeed>;

void TraceError(const char* text) { Trace(TraceLevel::Error, Base, "%s", text); }

// Whether a call succeeded. A failure is traced, under `text` or else under the name of the call.
template <typename T>
bool Check(const platform::Result<T>& result, const char* text = nullptr) {
  // With no `text`, a call named Foo that fails with code 5 is traced as "Foo failed: 5"; with
  // one, the text stands in front of the code instead.
  if (!result.Ok()) {
    const std::string what = text != nullptr ? text : std::string(result.Error().call) + " failed";
    Trace(TraceLevel::Error, Base, "%s: %u", what.c_str(), static_cast<unsigned>(result.Error().code));
  }
  return result.Ok();
}

bool CheckHubName(const platform::Result<std::wstring>& name, const char* request) {
  if (!Check(name)) {
    return false;
  }
  // A call can succeed and still give an empty name. That counts as a failure too, since HubPath
  // would make a path of the bare prefix from it.
  if (name->empty()) {
    Trace(TraceLevel::Error, Base, "DeviceIoControl(%s) returned invalid length", request);
  }
  return !name->empty();
}

// A hub's name comes without the Win32 device prefix, which is needed to open it as a device.
std::wstring HubPath(const std::wstring& name) { return LR"(\\.\)" + name; }

// What is wrong with a string descriptor, or null.
const char* StringDescriptorFault(utilities::ByteView descriptor) {
  ByteReader in(descriptor);
  const std::uint8_t length = in.U8();
  const UsbDescriptorType type{in.U8()};
  // The first byte is the descriptor's own length and the second its type. With fewer than two
  // bytes neither can be relied on, so this test comes before those that use them.
  if (!in.Ok()) {
    return "Invalid buffer length returned.";
  }
  if (type != UsbDescriptorType::String) {
    return "Invalid descriptor type returned.";
  }
  if (length != descriptor.size()) {
    return "Invalid descriptor length returned.";
  }
  // The length counts the two header bytes and two for each UTF-16 unit, so "AB" takes 2 + 4 = 6,
  // and an odd length would cut a unit in half.
  return length % 2 != 0 ? "Odd descriptor length returned." : nullptr;
}

// Empty on any failure.
std::wstring GetStringDescriptor(UsbHub& hub, std::uint32_t port, std::uint8_t index) {
  constexpr std::uint16_t EnglishUs = 0x0409;
  constexpr std::size_t HeaderSize = 2;
  // The length field of a string descriptor is one byte, so asking for 255 bytes gets the longest
  // possible one in a single read. A shorter reply is normal, and is checked against its own
  // length below.
  const auto descriptor = hub.ReadDescriptor(
      port, {.type = UsbDescriptorType::String, .index = index, .languageId = EnglishUs, .length = UINT8_MAX});
  if (!Check(descriptor)) {
    return {};
  }
  if (const char* fault = StringDescriptorFault(*descriptor)) {
    TraceError(fault);
    return {};
  }

  // The text ends at a zero, or else with the descriptor, past which the reader gives zero.
  ByteReader in(*descriptor);
  // Past the length and the type, the bytes 41 00 42 00 give "AB", low byte first.
  in.Skip(HeaderSize);
  std::wstring text;
  while (const std::uint16_t character = in.U16Le()) {
    text.push_back(static_cast<wchar_t>(character));
  }
  return text;
}

// Reads the first `length` bytes of the configuration descriptor, and gives the total length that they announce.
std::optional<std::uint16_t> ReadConfigurationLength(UsbHub& hub, std::uint32_t port, std::uint16_t length) {
  constexpr std::size_t TotalLengthOffset = 2;
  const auto descriptor = hub.ReadDescriptor(port, {.type = UsbDescriptorType::Configuration, .length = length});
  if (!Check(descriptor)) {
    return std::nullopt;
  }
  // A short reply is refused even if it holds the total length, so a result means that all the
  // bytes asked for have come.
  if (descriptor->size() != length) {
    TraceError("Invalid buffer length returned.");
    return std::nullopt;
  }
  // The total length is the little-endian number in bytes 2 and 3: 20 01 in hex is 0x0120, or 288.
  return ByteReader(*descriptor).Skip(TotalLengthOffset).U16Le();
}

// Reads the header to learn the total length, then that many bytes, and wants the same length
// announced again. A header that announces 32 leads to a read of 32 bytes, which must announce 32
// too.
bool HasSoundConfigurationDescriptor(UsbHub& hub, std::uint32_t port) {
  const auto announced = ReadConfigurationLength(hub, port, platform::UsbConfigurationHeaderSize);
  if (!announced) {
    return false;
  }
  if (*announced >= platform::UsbConfigurationHeaderSize) {
    const auto confirmed = ReadConfigurationLength(hub, port, *announced);
    // A failed second read has been traced already, so it returns false from here. A length that
    // differs, or that is smaller than the header, goes on to the trace below.
    if (!confirmed || confirmed == announced) {
      return confirmed.has_value();
    }
  }
  TraceError("Invalid configuration descriptor length returned.");
  return false;
}

UsbSpeed ReadSpeed(UsbHub& hub, std::uint32_t port, UsbPortSpeed reported) {
  const auto query = hub.QuerySuperSpeed(port);
  // A failed query does not end the search: the flags keep their defaults, and the reported speed
  // still decides which case applies.
  const platform::SuperSpeedFlags flags = Check(query) ? *query : platform::SuperSpeedFlags{};
  const UsbSpeed super = flags.superSpeedPlus ? UsbSpeed::SuperPlus : UsbSpeed::Super;
  switch (reported) {
    case UsbPortSpeed::Low:
      return UsbSpeed::Low;
    case UsbPortSpeed::Full:
      return UsbSpeed::Full;
    case UsbPortSpeed::High:
      // A reported High may hide a faster link, so the flags have the last word: superSpeedPlus
      // gives SuperPlus, superSpeed alone gives Super, and neither leaves High.
      return flags.superSpeed || flags.superSpeedPlus ? super : UsbSpeed::High;
    case UsbPortSpeed::Super:
      return super;
  }
  // A reported value that no case names ends up here.
  return UsbSpeed::Unknown;
}

void TraceSpeed(UsbSpeed speed, const std::string& indent) {
  // The value of a UsbSpeed is the index, so the names must keep the order of its enumerators. A
  // speed added there needs a name here, or the index would run past the array.
  constexpr const char* Names[] = {"", "Low", "Full", "High", "SuperSpeed", "SuperSpeedPlus"};
  if (speed != UsbSpeed::Unknown) {
    Trace(Info, Base, "%s\tDevice speed: %s", indent.c_str(), Names[static_cast<std::size_t>(speed)]);
  }
}

// Windows turns the blanks of a serial into underscores, so neither counts at the ends.
std::string TrimSerial(std::wstring_view serial) {
  constexpr std::wstring_view Padding = L" _";
  // For "__AB_12_" the first kept position is 2 and the last is 6, so 6 + 1 - 2 = 5 characters
  // remain, "AB_12", with the inner underscore kept. A serial of nothing but padding becomes
  // empty.
  const std::size_t first = serial.find_first_not_of(Padding);
  return first == std::wstring_view::npos
             ? std::string()
             : WideToUtf8(serial.substr(first, serial.find_last_not_of(Padding) + 1 - first));
}

// The trace of a walk is indented by one tab for each level.
class HubWalk {
 public:
  // The wanted serial is trimmed by the same function as the one read from a device, so that
  // padding at the ends cannot keep them from matching.
  HubWalk(UsbProductId product, const std::wstring& serial) : product_(product), serial_(TrimSerial(serial)) {}

  // How much a failure cuts off depends on where it happens. A failed list entry or root hub name
  // ends the whole walk, a controller that does not open is passed over, and a failure below a
  // root hub leaves the next controller to be searched.
  Found EnumerateHostControllers() const {
    for (const auto& entry : usb_.ListInterfaces(transport::HostControllerInterfaceClass)) {
      if (!Check(entry)) {
        break;
      }
      const auto controller = usb_.OpenHostController(entry->path);
      if (!Check(controller, "Failed to open host controller device")) {
        continue;
      }
      Trace(Info, Base, "Successfully opened host controller: %s", WideToUtf8(entry->path).c_str());
      const auto name = (*controller)->RootHubName();
      if (!CheckHubName(name, "IOCTL_USB_GET_ROOT_HUB_NAME")) {
        break;
      }
      if (const Found found = SearchRootHub(*name)) {
        return found;
      }
    }
    return std::nullopt;
  }

 private:
  Found SearchRootHub(const std::wstring& name) const {
    const std::string indent = "\t";
    Trace(Info, Base, "%sSuccessfully got root hub name: %s", indent.c_str(), WideToUtf8(name).c_str());
    const auto hub = usb_.OpenHub(HubPath(name));
    if (!Check(hub, "Failed to open root hub device")) {
      return std::nullopt;
    }
    Trace(Info, Base, "%sSuccessfully opened root hub device: %s", indent.c_str(), WideToUtf8(HubPath(name)).c_str());
    return EnumerateHubPorts(**hub, indent);
  }

  Found SearchChildHub(const std::wstring& name, const std::string& indent) const {
    Trace(Info, Base, "%sSuccessfully got hub name: %s\n", indent.c_str(), WideToUtf8(name).c_str());
    // This result owns the hub while EnumerateHubPorts works on a reference to it, so the hubs on
    // the path down to the current level are held until the search below them returns.
    const auto hub = usb_.OpenHub(HubPath(name));
    if (!Check(hub, "Failed to open hub device")) {
      return std::nullopt;
    }
    Trace(Info, Base, "%sSuccessfully opened hub device: %s\n", indent.c_str(), WideToUtf8(HubPath(name)).c_str());
    return EnumerateHubPorts(**hub, indent);
  }

  Found EnumerateHubPorts(UsbHub& hub, const std::string& indent) const {
    const auto portCount = hub.CountPorts();
    if (!Check(portCount)) {
      return std::nullopt;
    }
    Found found;
    // Ports are numbered from 1, so a hub with four is asked about 1 to 4.
    for (std::uint32_t port = 1; port <= *portCount && !found; ++port) {
      const auto attached = hub.QueryPort(port);
      if (!Check(attached)) {
        // The remaining ports of this hub are given up, but a parent hub gets an empty result and
        // goes on with its next port.
        break;
      }
      if (attached->isHub) {
        Trace(Info, Base, "%s  Port %u: hub", indent.c_str(), port);
        const auto name = hub.ChildHubName(port);
        if (!CheckHubName(name, "IOCTL_USB_GET_NODE_CONNECTION_NAME")) {
          break;
        }
        found = SearchChildHub(*name, indent + '\t');
      } else if (attached->connected) {
        Trace(Info, Base, "%s  Port %u: device connected", indent.c_str(), port);
        found = ExamineDevice(hub, port, *attached, indent + '\t');
      } else {
        Trace(Info, Base, "%s  Port %u: empty", indent.c_str(), port);
      }
    }
    return found;
  }

  Found ExamineDevice(UsbHub& hub, std::uint32_t port, const UsbPort& device, const std::string& indent) const {
    Trace(Info, Base, "%sDevice(VID: 0x%04X PID: 0x%04X) connected on port %u", indent.c_str(), device.vendorId,
          device.productId, port);
    // The speed is read and traced ahead of the product test, so the trace also shows it for
    // devices that are not wanted.
    const UsbSpeed speed = ReadSpeed(hub, port, device.speed);
    TraceSpeed(speed, indent);
    // Tested before the serial, so that string descriptors are requested from devices of the
    // wanted product alone.
    if (UsbProductId{device.vendorId, device.productId} != product_) {
      return std::nullopt;
    }

    const std::string serial = TrimSerial(GetStringDescriptor(hub, port, device.serialNumberIndex));
    Trace(Info, Base, "%s\tDevice descriptor serial: \"%s\" serial to find: \"%s\"", indent.c_str(), serial.c_str(),
          serial_.c_str());
    // Containment in either direction is enough: "AB34" matches "12AB34" whichever of the two the
    // device reports, but "AB35" does not.
    if (!utilities::Contains(serial, serial_) && !utilities::Contains(serial_, serial)) {
      return std::nullopt;
    }
    Trace(Info, Base, "%s\tDevice serial match - device found.", indent.c_str());
    // A matching device whose configuration descriptor fails the check still counts as found, with
    // Unknown as its speed, so the walk ends here and does not try another one.
    return HasSoundConfigurationDescriptor(hub, port) ? speed : UsbSpeed::Unknown;
  }

  platform::Usb& usb_ = platform::Service<platform::Usb>::Get();
  const UsbProductId product_;
  const std::string serial_;
};

}  // namespace

UsbSpeed FindUsbDeviceOnHubs(UsbProductId product, const std::wstring& serial) {
  // An unfound device and one found with an Unknown speed give the caller the same answer.
  return HubWalk(product, serial).EnumerateHostControllers().value_or(UsbSpeed::Unknown);
}

}  // namespace zelmar::network::physical
