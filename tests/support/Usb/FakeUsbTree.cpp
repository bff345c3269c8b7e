/*
 * Keeps a simulated USB bus in one process-wide state and serves it as the platform's USB service.
 * Tests change that state through FakeUsbTree, by plugging devices, injecting faults, delaying or
 * holding paths and setting a hook, and the service answers from it as it stands at each call.
 * Listings and opens reach the hook first, so its action can change what they go on to find. A
 * single mutex, which is not recursive, guards the lists and tallies. It is released before a
 * hook's action or a subscriber runs, since either may call back into the tree.
 */
#include "support/Usb/FakeUsbTree.h"

#include <algorithm>
#include <cwctype>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "Platform/Immortal.h"
#include "Utilities/ByteWriter.h"
#include "Utilities/Event/Publisher.h"
#include "Utilities/Format.h"
#include "Utilities/Guid.h"
#include "Utilities/Text.h"
#include "support/Usb/FakeUsbBus.h"

namespace zelmar::test {
namespace {

using bus::DevicePtr;
using platform::DeviceEntry;
using platform::DeviceInterface;
using platform::Failure;
using platform::Guid;
using platform::Result;
using utilities::Format;
using utilities::GuidToString;
using utilities::Utf8ToWide;

// The classes are compared as text with the result of GuidToString, so they must be written
// exactly in its form.
constexpr std::string_view UsbDeviceClass = "{a5dcbf10-6530-11d2-901f-00c04fb951ed}";
constexpr std::string_view HostControllerClass = "{3abf6f2d-71c4-462a-8a92-1e6861e6af27}";
constexpr std::string_view HidClass = "{4d1e55b2-f16f-11cf-88cb-001111000030}";
constexpr std::string_view WinUsbClass = "{3f1d7b20-5c4e-4a8b-9e61-0d2c8a4f7b13}";
constexpr std::string_view CaptureClass = "{65e8773d-8f56-11d0-a3b9-00a0c9223196}";
constexpr std::string_view CameraSetupClass = "{ca3e7ab9-b4c3-4ae6-8251-579ef933890f}";
constexpr std::string_view ImageSetupClass = "{6bdd1fc6-810f-11d0-bec7-08002be2092f}";

constexpr Failure NoSuchPath{"CreateFile", 2};
constexpr Failure SharingViolation{"CreateFile", 32};
constexpr std::int64_t DeviceNotConnected = 1167;

using Late = FakeUsbTree::Late;

// An interface that came or went.
struct Change {
  // Views one of the constants above, so a change can be held back for as long as needed.
  std::string_view interfaceClass;
  platform::InterfaceChange interface;
};

struct State {
  std::mutex mutex;  // Guards the lists, the counts of calls and of open paths.
  std::vector<DevicePtr> devices;
  // Operation and part of a path. The operation must be equal, while the part may occur anywhere
  // in the path.
  std::vector<std::pair<std::string, std::wstring>> faults;
  std::vector<std::wstring> heldElsewhere;
  // The first entry whose part occurs in a path decides how that path is late.
  std::vector<std::pair<std::wstring, Late>> late;

  struct Unlisting {
    std::size_t count = 1;
    std::wstring where;
    std::size_t seen = 0;  // Listings that would have named them.
    bool done = false;
  };
  // Stays after it has been used, with `done` set, so that Unlisted can report it.
  std::optional<Unlisting> unlisting;
  std::map<std::pair<std::string, std::wstring>, std::size_t> calls;  // By operation and the path that it was given.
  std::map<std::wstring, std::size_t> openPaths;  // Our handles by the path that they were opened with.
  // Our handles by the device and path: how many are open, and the most that were at once.
  std::map<std::pair<const bus::PluggedDevice*, std::wstring>, std::pair<std::size_t, std::size_t>> devicePaths;
  // Weak, so that this list does not keep a device alive: one that has expired has no handles
  // left.
  std::vector<std::weak_ptr<bus::PluggedDevice>> unplugged;
  std::size_t refusedWhileOpen = 0;
  std::int64_t unpluggedError = DeviceNotConnected;

  struct Hook {
    FakeUsbTree::CallPoint point;
    std::function<void()> action;
    std::size_t seen = 0;
  };
  // At most one hook is set, and it is removed as it fires.
  std::optional<Hook> hook;
  std::string hookedCall;

  bool holdingChanges = false;
  std::vector<Change> heldChanges;  // In the order in which they happened.

  std::atomic<std::size_t> openHandles = 0;
  // Raised by 4 before use: the first handle is 500 and the next 504.
  std::atomic<std::uint32_t> lastHandle = 496;
  utilities::event::Publisher<Change> changes;
};

State& TheState() {
  // Built on first use, so it does not depend on the order in which other statics are initialized.
  static platform::Immortal<State> state;
  return *state;
}

// A device, or one of its functions, as the system lists it.
struct Function {
  DevicePtr device;
  std::string_view interfaceClass;
  std::wstring instanceId;
  std::size_t index = 0;  // Among the device's HID collections.

  std::wstring Path() const {
    // Parts of paths given to Delay, HoldElsewhere and Unlist are compared with this lower-case
    // form, so capitals in them never match.
    std::wstring name = NotifiedPath();
    std::ranges::transform(name, name.begin(), [](wchar_t letter) { return std::towlower(letter); });
    return name;
  }

  // As a change notification names it: in the case of the instance id.
  std::wstring NotifiedPath() const {
    std::wstring name = instanceId;
    std::ranges::replace(name, L'\\', L'#');
    // The instance id USB\VID_4C87&PID_0000\ABC123 becomes \\?\USB#VID_4C87&PID_0000#ABC123#
    // followed by the class.
    return LR"(\\?\)" + name + L"#" + Utf8ToWide(interfaceClass);
  }

  std::optional<Late> Lateness() const {
    const std::wstring path = Path();
    const std::lock_guard lock(TheState().mutex);
    for (const auto& [where, how] : TheState().late) {
      if (path.find(where) != std::wstring::npos) {
        return how;
      }
    }
    return std::nullopt;
  }
  // Without a delay there is no value, which differs from Unlisted, so the function counts as
  // listed.
  bool Listed() const { return Lateness() != Late::Unlisted; }
  // Any kind of delay prevents opening, also for a function that is already listed.
  bool Ready() const { return !Lateness(); }

  bool HeldElsewhere() const {
    const std::wstring path = Path();
    const std::lock_guard lock(TheState().mutex);
    return std::ranges::any_of(TheState().heldElsewhere,
                               [&](const std::wstring& where) { return path.find(where) != std::wstring::npos; });
  }

  DeviceEntry Entry() const {
    // A fault injected for one of these names empties that field alone. The entry is still listed.
    return {.containerId = bus::FaultOf("ContainerId", Path()) ? std::nullopt : device->description.containerId,
            .instanceId = bus::FaultOf("InstanceId", Path()) ? std::nullopt : std::optional(instanceId)};
  }
};

std::vector<Function> FunctionsOf(const DevicePtr& device) {
  const FakeUsbDevice& description = device->description;
  // The parts are the enumerator, the ids with the function's suffix, and the serial. The first
  // HID collection gets HID\VID_4C87&PID_0000&MI_03&COL01\ABC123 with the default ids and serial.
  const auto instanceId = [&](const char* enumerator, const std::string& part) {
    return Utf8ToWide(Format("%s\\VID_%04X&PID_%04X%s\\", enumerator, description.vendorId, description.productId,
                             part.c_str())) +
           description.serial;
  };
  std::vector<Function> functions{{device, UsbDeviceClass, instanceId("USB", "")}};
  for (std::size_t index = 0; index < description.hid.size(); ++index) {
    functions.push_back({device, HidClass, instanceId("HID", Format("&MI_03&COL%02zu", index + 1)), index});
  }
  if (description.winUsb) {
    functions.push_back({device, WinUsbClass, instanceId("USB", "&MI_04")});
  }
  if (description.video) {
    functions.push_back({device, CaptureClass, instanceId("USB", "&MI_00")});
  }
  return functions;
}

std::vector<Function> FunctionsOfClass(std::string_view interfaceClass) {
  std::vector<Function> functions;
  // Goes through a copy of the list, because Listed takes the lock for each function and would
  // deadlock if it were held here.
  for (const DevicePtr& device : bus::Devices()) {
    std::ranges::copy_if(FunctionsOf(device), std::back_inserter(functions), [&](const Function& function) {
      return function.interfaceClass == interfaceClass && function.Listed();
    });
  }
  return functions;
}

// The functions of one listing, less those that an Unlist leaves out of it.
std::vector<Function> AsListed(std::vector<Function> functions) {
  // Path needs no lock and may be called while this is held. Lateness and HeldElsewhere may not.
  const std::lock_guard lock(TheState().mutex);
  auto& unlisting = TheState().unlisting;
  if (!unlisting || unlisting->done) {
    return functions;
  }
  const auto named = [&](const Function& function) {
    return function.Path().find(unlisting->where) != std::wstring::npos;
  };
  // A listing counts only if it would name such a function. With a count of 2, the first of them
  // is complete, the second lacks the functions, and later ones are complete again.
  if (std::ranges::none_of(functions, named) || ++unlisting->seen < unlisting->count) {
    return functions;
  }
  std::erase_if(functions, named);
  unlisting->done = true;
  return functions;
}

std::optional<Function> FindFunction(std::string_view interfaceClass, const std::wstring& path) {
  // Works on listed functions only, so one that is delayed as Unlisted cannot be opened. The path
  // must be equal to the lower-case form.
  const std::vector<Function> functions = FunctionsOfClass(interfaceClass);
  const auto found = std::ranges::find(functions, path, &Function::Path);
  return found != functions.end() ? std::optional(*found) : std::nullopt;
}

void Announce(const std::vector<Function>& functions, bool arrived) {
  for (const Function& function : functions) {
    const Change change{function.interfaceClass, {.path = function.NotifiedPath(), .arrived = arrived}};
    {
      const std::lock_guard lock(TheState().mutex);
      // Checked and queued under one lock, so that DeliverNotifications cannot empty the queue in
      // between and leave a change behind.
      if (TheState().holdingChanges) {
        TheState().heldChanges.push_back(change);
        continue;
      }
    }
    // Outside the lock, since a subscriber may list or open devices at once.
    TheState().changes.Publish(change);
  }
}

void Announce(const DevicePtr& device, bool arrived) {
  std::vector<Function> listed = FunctionsOf(device);
  // Functions that are not listed yet are left out; Ready announces their arrival later.
  std::erase_if(listed, [](const Function& function) { return !function.Listed(); });
  Announce(listed, arrived);
}

utilities::Bytes StringDescriptor(const std::wstring& text) {
  utilities::ByteWriter out;
  // "ABC123" gives a length byte of 2 + 2 * 6 = 14, then the type. The length has to fit in a
  // byte, which allows at most 126 characters.
  out.U8(static_cast<std::uint8_t>(2 + 2 * text.size())).U8(3);
  for (const wchar_t character : text) {
    out.U16Le(static_cast<std::uint16_t>(character));
  }
  return out.Take();
}

bus::Route FirstFreeRootPort(const std::vector<DevicePtr>& devices) {
  bus::Route route{0, 1};
  const auto passesThrough = [&](const DevicePtr& device) {
    // Devices behind a hub on the port take it as well: with {0, 1} and {0, 2, 5} plugged, the
    // result is {0, 3}. A plugged route that starts on controller 0 needs at least two steps, as
    // two are compared.
    return std::equal(route.begin(), route.end(), device->description.route.begin());
  };
  while (std::ranges::any_of(devices, passesThrough)) {
    ++route.back();
  }
  return route;
}

struct FakeWatch final : platform::DeviceWatch {
  explicit FakeWatch(utilities::event::Subscription token) : subscription(std::move(token)) {}
  // Held for as long as the caller keeps the watch.
  utilities::event::Subscription subscription;
};

void Count(std::string_view operation, const std::wstring& path = {}) {
  const std::lock_guard lock(TheState().mutex);
  // Counted before the outcome is known, so failed opens are included.
  ++TheState().calls[{std::string(operation), path}];
}

// `opened`, unless it is null or a fault was injected.
template <typename T>
Result<std::unique_ptr<T>> Opened(std::string_view operation, const std::wstring& path, std::unique_ptr<T> opened) {
  // `opened` exists already. On a fault it is destroyed on return, which closes its handle again.
  if (const auto fault = bus::FaultOf(operation, path)) {
    return *fault;
  }
  return opened ? Result<std::unique_ptr<T>>(std::move(opened)) : NoSuchPath;
}

class FakeUsb final : public platform::Usb {
 public:
  std::vector<Result<DeviceInterface>> ListInterfaces(const Guid& interfaceClass) override {
    // The hook and the tally get the text of the class as their path, while the faults below are
    // matched against the path of each entry.
    bus::Reach("ListInterfaces", Utf8ToWide(GuidToString(interfaceClass)));
    Count("ListInterfaces", Utf8ToWide(GuidToString(interfaceClass)));
    std::vector<Result<DeviceInterface>> interfaces;
    const auto add = [&](DeviceInterface entry) {
      const auto fault = bus::FaultOf("ListInterfaces", entry.path);
      // A fault replaces just the entry that it matches, and the others are listed as usual.
      interfaces.push_back(fault ? Result<DeviceInterface>(*fault) : std::move(entry));
    };
    if (GuidToString(interfaceClass) == HostControllerClass) {
      for (const std::wstring& path : bus::HostControllerPaths()) {
        // A controller is listed with its path alone, as no plugged device stands behind it.
        add({.path = path});
      }
    }
    for (const Function& function : AsListed(FunctionsOfClass(GuidToString(interfaceClass)))) {
      add({.path = function.Path(), .device = function.Entry()});
    }
    return interfaces;
  }

  std::vector<DeviceEntry> ListDevices(const Guid& setupClass) override {
    bus::Reach("ListDevices", Utf8ToWide(GuidToString(setupClass)));
    std::vector<Function> functions = FunctionsOfClass(CaptureClass);
    // Sorted out before AsListed, so that a listing of the other setup class does not count
    // towards an Unlist.
    std::erase_if(functions, [&](const Function& function) {
      const bool imageClass = function.device->description.video->imageClass;
      return GuidToString(setupClass) != (imageClass ? ImageSetupClass : CameraSetupClass);
    });
    std::vector<DeviceEntry> entries;
    for (const Function& function : AsListed(std::move(functions))) {
      entries.push_back(function.Entry());
    }
    return entries;
  }

  Result<std::unique_ptr<platform::DeviceWatch>> Watch(
      std::vector<Guid> interfaceClasses, std::function<void(const platform::InterfaceChange&)> changed) override {
    auto subscription = TheState().changes.Subscribe([=](const Change& change) {
      // GuidToString is applied to each requested class, to compare it with the text in the
      // change.
      if (std::ranges::count(interfaceClasses, change.interfaceClass, GuidToString) > 0) {
        changed(change.interface);
      }
    });
    // The path is empty here, so only a fault with an empty part of a path matches. The
    // subscription then ends with the watch.
    return Opened<platform::DeviceWatch>("Watch", {}, std::make_unique<FakeWatch>(std::move(subscription)));
  }

  // Reading and writing is what the system refuses on a collection that it keeps for itself, and what it cannot share
  // with a handle that shares nothing.
  Result<std::unique_ptr<platform::HidCollection>> OpenHid(const std::wstring& path) override {
    bus::Reach("OpenHid", path);
    Count("OpenHid", path);
    const auto function = FindFunction(HidClass, path);
    // These refusals come in a fixed order: a collection that is exclusive and also held elsewhere
    // gives AccessDenied, and an injected fault shows only when neither applies.
    if (function && function->device->description.hid.at(function->index).exclusive) {
      return bus::AccessDenied;
    }
    if (function && function->HeldElsewhere()) {
      return SharingViolation;
    }
    // A function that is listed but not ready ends as NoSuchPath, just as an unknown path does.
    const bool ready = function && function->Ready();
    return Opened("OpenHid", path, ready ? bus::OpenHid(path, function->device, function->index) : nullptr);
  }

  Result<std::unique_ptr<platform::WinUsbInterface>> OpenWinUsb(const std::wstring& path) override {
    bus::Reach("OpenWinUsb", path);
    Count("OpenWinUsb", path);
    // Asked before the device is touched, so that an injected failure neither marks the interface
    // as open nor counts as a refusal.
    if (const auto fault = bus::FaultOf("OpenWinUsb", path)) {
      return *fault;
    }
    const auto function = FindFunction(WinUsbClass, path);
    if (function && function->HeldElsewhere()) {
      // An interface held elsewhere gives the same error as one that a handle of ours has open,
      // but it is not counted in `refusedWhileOpen`.
      return bus::AccessDenied;
    }
    return function && function->Ready() ? bus::OpenWinUsb(path, function->device) : NoSuchPath;
  }

  Result<std::unique_ptr<platform::UsbHostController>> OpenHostController(const std::wstring& path) override {
    bus::Reach("OpenHostController", path);
    return Opened("OpenHostController", path, bus::OpenHostController(path));
  }

  Result<std::unique_ptr<platform::UsbHub>> OpenHub(const std::wstring& path) override {
    bus::Reach("OpenHub", path);
    return Opened("OpenHub", path, bus::OpenHub(path));
  }

  std::vector<std::unique_ptr<platform::VideoInput>> ListVideoInputs() override {
    bus::Reach("ListVideoInputs", {});
    Count("ListVideoInputs");
    std::vector<std::unique_ptr<platform::VideoInput>> inputs;
    // Does not go through AsListed, so an Unlist neither affects this listing nor counts it.
    for (const Function& function : FunctionsOfClass(CaptureClass)) {
      if (function.Ready()) {
        // The suffix comes after the device's path, so parts of that path still match in faults
        // and hooks.
        inputs.push_back(bus::MakeVideoInput(function.Path() + LR"(\global)", function.device));
      }
    }
    return inputs;
  }
};

}  // namespace

namespace bus {

std::vector<DevicePtr> Devices() {
  const std::lock_guard lock(TheState().mutex);
  // Returns a copy. Its shared pointers keep the devices alive while the caller goes through them
  // without the lock.
  return TheState().devices;
}

std::optional<Failure> FaultOf(std::string_view operation, const std::wstring& path, const DevicePtr& device) {
  const std::lock_guard lock(TheState().mutex);
  // A device that has gone outranks an injected fault. Callers that pass no device get injected
  // faults only.
  if (device && !device->present) {
    return Failure{operation, TheState().unpluggedError};
  }
  for (const auto& [failing, where] : TheState().faults) {
    if (failing == operation && path.find(where) != std::wstring::npos) {
      return Failure{operation, FakeUsbTree::InjectedError};
    }
  }
  return std::nullopt;
}

void Reach(std::string_view operation, const std::wstring& path) {
  // Declared outside the locked block, so that the action both runs and is destroyed without the
  // lock.
  std::function<void()> action;
  {
    const std::lock_guard lock(TheState().mutex);
    auto& hook = TheState().hook;
    // `seen` grows only when operation and path both match, so a count of 3 fires on the third
    // matching call. An empty operation matches all of them.
    if (!hook || (!hook->point.operation.empty() && hook->point.operation != operation) ||
        path.find(hook->point.where) == std::wstring::npos || ++hook->seen < hook->point.count) {
      return;
    }
    action = std::move(hook->action);
    // Removed before the action runs, so that the action can make matching calls itself, or set a
    // new hook, without firing this one again.
    hook.reset();
    TheState().hookedCall = Format("%s %s", std::string(operation).c_str(), utilities::WideToUtf8(path).c_str());
  }
  action();
}

void CountRefusalWhileOpen() {
  const std::lock_guard lock(TheState().mutex);
  ++TheState().refusedWhileOpen;
}

Handle::Handle(std::wstring path, DevicePtr device)
    : path_(std::move(path)), device_(std::move(device)), value_(TheState().lastHandle += 4) {
  ++TheState().openHandles;
  if (device_) {
    ++device_->openHandles;
  }
  const std::lock_guard lock(TheState().mutex);
  ++TheState().openPaths[path_];
  // Hubs and controllers have no device, and are kept under null and their path.
  auto& [open, peak] = TheState().devicePaths[{device_.get(), path_}];
  // The peak never falls here: opening two, closing one and opening one more leaves it at 2.
  peak = std::max(peak, ++open);
}

Handle::~Handle() {
  --TheState().openHandles;
  if (device_) {
    --device_->openHandles;
  }
  const std::lock_guard lock(TheState().mutex);
  // Erased at zero, because HoldElsewhere takes any path in this map to be open.
  if (--TheState().openPaths[path_] == 0) {
    TheState().openPaths.erase(path_);
  }
  // The entry remains at zero, since it also holds the peak.
  --TheState().devicePaths[{device_.get(), path_}].first;
}

}  // namespace bus

platform::Usb& FakeUsbService() {
  static platform::Immortal<FakeUsb> usb;
  return *usb;
}

FakeUsbTree::~FakeUsbTree() {
  // The hook goes first, so that nothing that follows can set it off.
  At({}, nullptr);
  // Ends the holding as well, so the departures announced below are published at once.
  DeliverNotifications();
  ClearFaults();
  {
    const std::lock_guard lock(TheState().mutex);
    TheState().heldElsewhere.clear();
    TheState().late.clear();
    TheState().unlisting.reset();
  }
  for (const DevicePtr& device : bus::Devices()) {
    // Plug always fills in the container id.
    Unplug(*device->description.containerId);
  }
  const std::lock_guard lock(TheState().mutex);
  // Cleared after the unplugging, because subscribers may make calls in response to it.
  TheState().calls.clear();
  // Entries of handles that are still open must stay, for their destructors will count them down.
  // Their peak starts again from the present number.
  std::erase_if(TheState().devicePaths, [](const auto& entry) { return entry.second.first == 0; });
  for (auto& [where, counts] : TheState().devicePaths) {
    counts.second = counts.first;
  }
  TheState().unplugged.clear();
  TheState().refusedWhileOpen = 0;
  TheState().hookedCall.clear();
  TheState().unpluggedError = DeviceNotConnected;
}

Guid FakeUsbTree::Plug(FakeUsbDevice device) {
  const auto serialHash = static_cast<std::uint32_t>(std::hash<std::wstring>()(device.serial));
  // Follows from the serial and the ids alone, so a device that is plugged in again gets the same
  // container id.
  const Guid containerId = device.containerId.value_or(Guid{serialHash, device.vendorId, device.productId});
  device.containerId = containerId;
  device.serialDescriptor = device.serialDescriptor.value_or(StringDescriptor(device.serial));

  DevicePtr plugged;
  {
    const std::lock_guard lock(TheState().mutex);
    if (device.route.empty()) {
      // Chosen under the lock that also covers adding the device, so that two devices plugged at
      // once cannot get the same port.
      device.route = FirstFreeRootPort(TheState().devices);
    }
    plugged = TheState().devices.emplace_back(std::make_shared<bus::PluggedDevice>(std::move(device)));
  }
  // The device is in the list by now, so a subscriber that looks for it finds it.
  Announce(plugged, true);
  return containerId;
}

void FakeUsbTree::FailUnpluggedWith(std::int64_t error) {
  const std::lock_guard lock(TheState().mutex);
  TheState().unpluggedError = error;
}

void FakeUsbTree::Unplug(const Guid& containerId) {
  for (const DevicePtr& device : bus::Devices()) {
    // Every device with this container id is unplugged. An unknown id does nothing.
    if (device->description.containerId == containerId) {
      {
        const std::lock_guard lock(TheState().mutex);
        // Changed under the same lock as the list, so that whoever holds it never finds a listed
        // device that is absent.
        device->present = false;
        std::erase(TheState().devices, device);
        TheState().unplugged.push_back(device);
      }
      Announce(device, false);
    }
  }
}

void FakeUsbTree::Fail(std::string operation, std::wstring where) {
  const std::lock_guard lock(TheState().mutex);
  // Stays in force for every matching call until ClearFaults.
  TheState().faults.emplace_back(std::move(operation), std::move(where));
}

void FakeUsbTree::ClearFaults() {
  const std::lock_guard lock(TheState().mutex);
  TheState().faults.clear();
}

bool FakeUsbTree::HoldElsewhere(std::wstring where) {
  const std::lock_guard lock(TheState().mutex);
  const auto ours = [&](const auto& open) { return open.first.find(where) != std::wstring::npos; };
  // A path that we have open cannot be taken by someone else, so the hold is refused and nothing
  // changes.
  if (std::ranges::any_of(TheState().openPaths, ours)) {
    return false;
  }
  TheState().heldElsewhere.push_back(std::move(where));
  return true;
}

void FakeUsbTree::LetGo(const std::wstring& where) {
  const std::lock_guard lock(TheState().mutex);
  // Only an entry equal to the text given to HoldElsewhere is removed; a part of it is not enough.
  std::erase(TheState().heldElsewhere, where);
}

void FakeUsbTree::Delay(std::wstring where, Late how) {
  const std::lock_guard lock(TheState().mutex);
  TheState().late.emplace_back(std::move(where), how);
}

void FakeUsbTree::Ready(const std::wstring& where) {
  // Noted before the delay is lifted, to tell which functions become visible through it. Those
  // that were listed already had their arrival announced by Plug.
  std::vector<Function> unlisted;
  for (const DevicePtr& device : bus::Devices()) {
    std::ranges::copy_if(FunctionsOf(device), std::back_inserter(unlisted),
                         [](const Function& function) { return !function.Listed(); });
  }
  {
    const std::lock_guard lock(TheState().mutex);
    std::erase_if(TheState().late, [&](const auto& entry) { return entry.first == where; });
  }
  // A function that another delay still keeps unlisted is not announced.
  std::erase_if(unlisted, [](const Function& function) { return !function.Listed(); });
  Announce(unlisted, true);
}

void FakeUsbTree::Unlist(std::size_t count, std::wstring where) {
  const std::lock_guard lock(TheState().mutex);
  // Replaces an earlier request, along with its progress.
  TheState().unlisting = State::Unlisting{.count = count, .where = std::move(where)};
}

bool FakeUsbTree::Unlisted() const {
  const std::lock_guard lock(TheState().mutex);
  return TheState().unlisting && TheState().unlisting->done;
}

void FakeUsbTree::CancelUnlist() {
  const std::lock_guard lock(TheState().mutex);
  TheState().unlisting.reset();
}

std::size_t FakeUsbTree::OpenHandles() const { return TheState().openHandles; }

std::size_t FakeUsbTree::OpenHandles(const std::wstring& where) const {
  const std::lock_guard lock(TheState().mutex);
  std::size_t count = 0;
  for (const auto& [path, open] : TheState().openPaths) {
    if (path.find(where) != std::wstring::npos) {
      count += open;
    }
  }
  return count;
}

std::size_t FakeUsbTree::PeakOpenHandles(const std::wstring& where) const {
  const std::lock_guard lock(TheState().mutex);
  std::size_t peak = 0;
  for (const auto& [key, counts] : TheState().devicePaths) {
    if (key.second.find(where) != std::wstring::npos) {
      // The highest value of any one device and path, not a sum: two paths that each reached 1
      // give 1.
      peak = std::max(peak, counts.second);
    }
  }
  return peak;
}

std::size_t FakeUsbTree::OpenHandlesOfUnpluggedDevices() const {
  const std::lock_guard lock(TheState().mutex);
  std::size_t count = 0;
  for (const auto& gone : TheState().unplugged) {
    // Adds the handles of devices that something still holds.
    if (const DevicePtr device = gone.lock()) {
      count += device->openHandles;
    }
  }
  return count;
}

std::size_t FakeUsbTree::RefusedWhileOpen() const {
  const std::lock_guard lock(TheState().mutex);
  return TheState().refusedWhileOpen;
}

// What an action holds may hold handles, which take the lock as they close.
void FakeUsbTree::At(CallPoint point, std::function<void()> action) {
  // Declared before the lock and therefore destroyed after its release.
  std::optional<State::Hook> replaced;
  const std::lock_guard lock(TheState().mutex);
  replaced = std::exchange(TheState().hook, std::nullopt);
  // An empty action only removes the hook that was set.
  if (action) {
    TheState().hook = State::Hook{.point = std::move(point), .action = std::move(action)};
  }
  TheState().hookedCall.clear();
}

void FakeUsbTree::HoldNotifications() {
  const std::lock_guard lock(TheState().mutex);
  TheState().holdingChanges = true;
}

void FakeUsbTree::DeliverNotifications() {
  std::vector<Change> held;
  {
    const std::lock_guard lock(TheState().mutex);
    TheState().holdingChanges = false;
    // Taken out under the lock and published without it, in the order in which the changes
    // happened. A change that happens meanwhile is published directly and may come between them.
    held = std::exchange(TheState().heldChanges, {});
  }
  for (const Change& change : held) {
    TheState().changes.Publish(change);
  }
}

std::string FakeUsbTree::HookedCall() const {
  const std::lock_guard lock(TheState().mutex);
  return TheState().hookedCall;
}

std::size_t FakeUsbTree::Calls(const std::string& operation, const std::wstring& where) const {
  const std::lock_guard lock(TheState().mutex);
  std::size_t count = 0;
  for (const auto& [call, times] : TheState().calls) {
    // Sums over all paths that contain `where`. Only ListInterfaces, OpenHid, OpenWinUsb and
    // ListVideoInputs are tallied, so other operations give 0.
    if (call.first == operation && call.second.find(where) != std::wstring::npos) {
      count += times;
    }
  }
  return count;
}

}  // namespace zelmar::test
