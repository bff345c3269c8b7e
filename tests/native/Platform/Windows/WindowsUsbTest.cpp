/*
 * Runs the Windows USB back end and its overlapped I/O helper against the real system. Device
 * changes are simulated: a test finds the window that a watch or monitor creates in this process
 * and sends WM_DEVICECHANGE to it. Leaks are looked for by counting threads and handles around
 * repeated actions. The helper is tested on named pipes, where a request can be left pending or be
 * completed at will. The fixture swaps the back end in for the fake service, and the tests of the
 * helper do without it.
 */
#include "Platform/Windows/Usb/WindowsUsb.h"

#include <gmock/gmock.h>
#include <windows.h>

#include <dbt.h>
#include <tlhelp32.h>
#include <winioctl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Network/Physical/WindowsUsbConnectionMonitor.h"
#include "Network/Transport/UsbClasses.h"
#include "Platform/Com.h"
#include "Platform/Windows/Usb/DeviceFile.h"
#include "Utilities/Format.h"
#include "Utilities/Substrings.h"
#include "Utilities/Text.h"
#include "support/EventRecorder.h"
#include "support/Eventually.h"
#include "support/Usb/FakeUsbTree.h"

namespace zelmar::platform {
namespace {

using namespace std::chrono_literals;
namespace transport = network::transport;

std::vector<HWND> ListenerWindows() {
  std::vector<HWND> windows;
  // Each search goes on from the window found before it, and one that finds nothing gives null,
  // which ends the loop.
  for (HWND window = nullptr; (window = FindWindowExA(nullptr, window, nullptr, nullptr)) != nullptr;) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    std::array<char, 64> name{};
    GetClassNameA(window, name.data(), name.size());
    // Another process running these tests has windows of the same class, so the owner is compared
    // too.
    if (process == GetCurrentProcessId() && std::string_view(name.data()).starts_with("ListenerThreadUsbDetection_")) {
      windows.push_back(window);
    }
  }
  return windows;
}

// Other programs open and close windows meanwhile, which can cut a search short.
HWND AwaitListenerWindow(HWND other = nullptr) {
  std::vector<HWND> windows;
  const bool found = test::Eventually([&] {
    windows = ListenerWindows();
    // Leaves out the window that the caller knows already, so that the one of a second watch can
    // be told from it.
    std::erase(windows, other);
    return !windows.empty();
  });
  return found ? windows.front() : nullptr;
}

// With `name` in the ANSI code page, as the system gives it to an ANSI window, and with the size that it then has.
void SendDeviceChange(HWND window, WPARAM event, DWORD deviceType = DBT_DEVTYP_DEVICEINTERFACE,
                      const std::string& name = {}) {
  const std::size_t size = offsetof(DEV_BROADCAST_DEVICEINTERFACE_A, dbcc_name) + name.size() + 1;
  // Whole structures keep the buffer aligned and zeroed. With the name at offset 28 and a
  // structure of 32 bytes, a name of 3 characters needs 32 bytes and one element, and a name of 4
  // needs 33 and two.
  std::vector<DEV_BROADCAST_DEVICEINTERFACE_A> buffer((size + sizeof(DEV_BROADCAST_DEVICEINTERFACE_A) - 1) /
                                                      sizeof(DEV_BROADCAST_DEVICEINTERFACE_A));
  DEV_BROADCAST_DEVICEINTERFACE_A& data = buffer.front();
  data.dbcc_size = static_cast<DWORD>(size);
  data.dbcc_devicetype = deviceType;
  std::memcpy(static_cast<char*>(data.dbcc_name), name.c_str(), name.size() + 1);
  // SendMessage returns once the window has handled the message, so a caller can check the outcome
  // straight away.
  SendMessageA(window, WM_DEVICECHANGE, event, std::bit_cast<LPARAM>(&data));
}

std::size_t CountThreads() {
  const OwnedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  THREADENTRY32 thread{.dwSize = sizeof thread};
  std::size_t count = 0;
  for (BOOL more = Thread32First(snapshot.get(), &thread); more; more = Thread32Next(snapshot.get(), &thread)) {
    count += thread.th32OwnerProcessID == GetCurrentProcessId() ? 1 : 0;
  }
  return count;
}

// By trying each value, for Wine does not implement GetProcessHandleCount.
std::size_t CountHandles() {
  std::size_t count = 0;
  // Handle values are multiples of 4, so this tries 1023 of them; a handle of 4096 or more is not
  // seen.
  for (std::uintptr_t value = 4; value < 4096; value += 4) {
    DWORD flags = 0;
    count += GetHandleInformation(std::bit_cast<HANDLE>(value), &flags) ? 1 : 0;
  }
  return count;
}

// Other threads hold a few handles now and then, so a leak shows only over many rounds.
void ExpectNoHandleLeak(const std::function<void()>& action) {
  constexpr std::size_t Rounds = 30;
  const std::size_t before = CountHandles();
  for (std::size_t round = 0; round < Rounds; ++round) {
    action();
  }
  // One handle lost in each round would add 30, while a rise of 14 still passes.
  EXPECT_LT(CountHandles(), before + Rounds / 2);
}

// Puts the real back end in the place of the fake one.
class WindowsUsbTest : public testing::Test {
 protected:
  WindowsUsbTest() { Service<Usb>::Install(usb); }
  // Runs before usb is destroyed, so the service is not left referring to a back end that is gone.
  ~WindowsUsbTest() override { Service<Usb>::Install(fake_); }

  WindowsUsb usb;

 private:
  // Read before the constructor's body installs usb, so this is the service that was there before.
  Usb& fake_ = Service<Usb>::Get();
};

TEST_F(WindowsUsbTest, EnumeratesWhateverTheMachineHasWithoutError) {
  const ComScope com;
  for (const Guid& interfaceClass : {transport::UsbDeviceInterfaceClass, transport::HostControllerInterfaceClass,
                                     transport::HidInterfaceClass, transport::BulkInterfaceClass}) {
    for (const auto& entry : usb.ListInterfaces(interfaceClass)) {
      ASSERT_TRUE(entry.Ok()) << entry.Error().call << ": " << entry.Error().code;
      EXPECT_TRUE(entry->path.starts_with(LR"(\\?\)"));
      // A path ends with the GUID of its class, or goes on after it with a backslash and a
      // reference string.
      EXPECT_TRUE(entry->path.ends_with(L"}") || entry->path.find(L"}\\") != std::wstring::npos);
    }
  }
  for (const auto& input : usb.ListVideoInputs()) {
    // A null inside would mean that the terminator was taken as part of the path.
    EXPECT_EQ(input->DevicePath().find(L'\0'), std::wstring::npos);
  }
}

// Wine has a mouse and a keyboard to offer.
TEST_F(WindowsUsbTest, AnOpenHidCollectionReportsTheIdsInItsPath) {
  for (const auto& entry : usb.ListInterfaces(transport::HidInterfaceClass)) {
    const std::string path = utilities::WideToUtf8(entry->path);
    const auto collection = usb.OpenHid(entry->path);
    // Windows keeps some collections to itself, mice and keyboards among them, so one that cannot
    // be opened is passed over.
    if (collection.Ok() && utilities::Contains(path, "#vid_")) {
      const HidIdentity identity = (*collection)->Identity();
      EXPECT_THAT(path,
                  testing::HasSubstr(utilities::Format("vid_%04x&pid_%04x", identity.vendorId, identity.productId)));
      EXPECT_NE(identity.usagePage, 0);
      const HidReportLengths lengths = (*collection)->ReportLengths();
      EXPECT_GT(lengths.input + lengths.output + lengths.feature, 0);

      // Answered or refused, a feature request ends by its time-out.
      std::vector<std::uint8_t> report(std::max<std::size_t>(lengths.feature, 1));
      const auto start = std::chrono::steady_clock::now();
      (void)(*collection)->GetFeature(report, 100ms);
      EXPECT_LT(std::chrono::steady_clock::now() - start, test::Patience);
    }
  }
}

TEST_F(WindowsUsbTest, NamesTheCallThatFailsToOpenADeviceAndKeepsNoHandle) {
  const std::wstring absent = LR"(\\.\ZelmarAbsentDevice)";
  for (const Failure& failure : {usb.OpenHid(absent).Error(), usb.OpenWinUsb(absent).Error(),
                                 usb.OpenHub(absent).Error(), usb.OpenHostController(absent).Error()}) {
    EXPECT_THAT(failure, testing::FieldsAre("CreateFile", ERROR_FILE_NOT_FOUND));
  }

  // The null device can be opened, but is neither.
  ExpectNoHandleLeak([&] {
    // This one fails after the file was opened, so its handle has to be closed on the way out.
    EXPECT_EQ(usb.OpenHid(L"NUL").Error().call, "HidD_GetPreparsedData");
    EXPECT_EQ((*usb.OpenHub(L"NUL"))->CountPorts().Error().call, "DeviceIoControl(IOCTL_USB_GET_NODE_INFORMATION)");
  });
}

TEST_F(WindowsUsbTest, EachWatchHearsOfInterfacesThatArriveOrLeaveAndNothingElse) {
  std::mutex mutex;
  std::vector<std::pair<std::wstring, bool>> first;
  std::atomic<int> second = 0;
  const auto firstWatch = usb.Watch({transport::BulkInterfaceClass}, [&](const InterfaceChange& change) {
    const std::lock_guard lock(mutex);
    first.emplace_back(change.path, change.arrived);
  });
  ASSERT_TRUE(firstWatch.Ok()) << firstWatch.Error().call;
  // Found before the second watch exists, while there is only one window to find.
  HWND firstWindow = AwaitListenerWindow();
  const std::string path = R"(\\?\USB#VID_4C87&PID_0002&MI_04#7&1A2B3C&0&0004#{3f1d7b20-5c4e-4a8b-9e61-0d2c8a4f7b13})";
  {
    const auto secondWatch = usb.Watch({transport::BulkInterfaceClass}, [&](const InterfaceChange&) { ++second; });
    // Goes to the second window only, and must not reach the first watch.
    SendDeviceChange(AwaitListenerWindow(firstWindow), DBT_DEVICEARRIVAL);
    SendDeviceChange(firstWindow, DBT_DEVICEARRIVAL, DBT_DEVTYP_DEVICEINTERFACE, path);
  }
  // None of the next four messages may be reported: a query, a volume, a change without data, and
  // a request to close. The window must also survive the last, for the removal after it is still
  // expected.
  SendDeviceChange(firstWindow, DBT_DEVICEQUERYREMOVE);
  SendDeviceChange(firstWindow, DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME);
  SendMessageA(firstWindow, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0);
  SendMessageA(firstWindow, WM_CLOSE, 0, 0);
  SendDeviceChange(firstWindow, DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_DEVICEINTERFACE, path);

  const std::lock_guard lock(mutex);
  EXPECT_THAT(first, testing::ElementsAre(testing::Pair(utilities::Utf8ToWide(path), true),
                                          testing::Pair(utilities::Utf8ToWide(path), false)));
  EXPECT_EQ(second, 1);
}

TEST_F(WindowsUsbTest, ADeviceChangeMakesTheMonitorRescan) {
  test::FakeUsbTree tree;
  tree.Plug({.productId = 2});
  network::physical::WindowsUsbConnectionMonitor monitor({{network::physical::MakerVendorId, 2}});
  test::EventRecorder<network::physical::ConnectionState> events(monitor);
  monitor.Start();
  // The window stays the real one, but a scan now has something to find.
  Service<Usb>::Install(test::FakeUsbService());

  SendDeviceChange(AwaitListenerWindow(), DBT_DEVICEARRIVAL);

  EXPECT_TRUE(events.WaitForCount(1));
}

TEST_F(WindowsUsbTest, StartingAndStoppingTheMonitorLeavesNothingBehind) {
  const auto cycle = [] {
    network::physical::WindowsUsbConnectionMonitor monitor({});
    monitor.RefreshConnections();
    monitor.Start();
  };
  cycle();  // The system sets some things up once.
  const std::size_t threads = CountThreads();

  ExpectNoHandleLeak(cycle);

  // A thread can still be on its way out, and ones that the system started may end too, so the
  // count may come out lower.
  EXPECT_TRUE(test::Eventually([&] { return CountThreads() <= threads; }));
  EXPECT_THAT(ListenerWindows(), testing::IsEmpty());
}

// A pipe that no client connects to leaves the request pending, as a device that never answers does.
TEST(DeviceFileTest, AnIoControlThatIsNeverAnsweredIsCancelledAndHasEndedWhenItReturns) {
  // The code of FSCTL_PIPE_LISTEN, the request behind ConnectNamedPipe.
  constexpr DWORD PipeListen = CTL_CODE(FILE_DEVICE_NAMED_PIPE, 2, METHOD_BUFFERED, FILE_ANY_ACCESS);
  // The process id keeps test processes that run at the same time from sharing a pipe.
  const std::wstring name = LR"(\\.\pipe\zelmar-listen-)" + std::to_wstring(GetCurrentProcessId());
  const OwnedHandle pipe(
      CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED, 0, 1, 64, 64, 0, nullptr));
  ASSERT_TRUE(pipe);
  const auto listen = [&](OVERLAPPED* overlapped) {
    return DeviceIoControl(pipe.get(), PipeListen, nullptr, 0, nullptr, 0, nullptr, overlapped);
  };

  // The error is that of the cancelled request itself, not of a wait that ran out.
  EXPECT_THAT(RunOverlapped(pipe.get(), "DeviceIoControl(FSCTL_PIPE_LISTEN)", listen, 10ms).Error(),
              testing::FieldsAre("DeviceIoControl(FSCTL_PIPE_LISTEN)", ERROR_OPERATION_ABORTED));

  // The cancelled request is over, so a client is taken by the next one.
  const auto listenThenConnect = [&](OVERLAPPED* overlapped) {
    const BOOL done = listen(overlapped);
    // An overlapped call tells through the last error that it is pending, and opening the client
    // could overwrite that.
    const DWORD error = GetLastError();
    const OwnedHandle client(CreateFileW(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    SetLastError(error);
    return done;
  };
  EXPECT_TRUE(RunOverlapped(pipe.get(), "DeviceIoControl(FSCTL_PIPE_LISTEN)", listenThenConnect, test::Patience).Ok());
}

TEST(DeviceFileTest, AReadThatTimesOutHasEndedWhenItReturns) {
  const std::wstring name = LR"(\\.\pipe\zelmar-)" + std::to_wstring(GetCurrentProcessId());
  // The pipe's buffer of 64 bytes takes the short texts below, so a write can return before
  // anything reads.
  const OwnedHandle device(CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, 0, 1, 64, 64, 0, nullptr));
  const auto file = OpenDeviceFile(name, GENERIC_READ, 0, FILE_FLAG_OVERLAPPED);
  ASSERT_TRUE(file.Ok());
  std::array<char, 8> buffer{};
  const auto startRead = [&](OVERLAPPED* overlapped) {
    return ReadFile(file->get(), buffer.data(), buffer.size(), nullptr, overlapped);
  };
  const auto send = [&](std::string_view text) {
    DWORD written = 0;
    WriteFile(device.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  };

  EXPECT_THAT(RunOverlapped(file->get(), "ReadFile", startRead, 10ms).Error(),
              testing::FieldsAre("ReadFile", ERROR_OPERATION_ABORTED));

  // A read that was still pending would take these bytes.
  send("abc");
  EXPECT_EQ(RunOverlapped(file->get(), "ReadFile", startRead, test::Patience).ValueOr(0), 3U);

  // Here the read starts on an empty pipe, so it has to be pending until the text arrives.
  const auto startThenSend = [&](OVERLAPPED* overlapped) {
    const BOOL done = startRead(overlapped);
    const DWORD error = GetLastError();
    send("later");
    SetLastError(error);
    return done;
  };
  EXPECT_EQ(RunOverlapped(file->get(), "ReadFile", startThenSend, test::Patience).ValueOr(0), 5U);
  // The buffer began as zeros and no read filled more than 5 of its 8 bytes, so the text is
  // terminated.
  EXPECT_STREQ(buffer.data(), "later");
}

}  // namespace
}  // namespace zelmar::platform
