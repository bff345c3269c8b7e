#include "Platform/Windows/Usb/DeviceFile.h"

#include <chrono>
#include <utility>

namespace zelmar::platform {

Result<OwnedHandle> OpenDeviceFile(const std::wstring& path, DWORD access, DWORD sharing, DWORD flags) {
  HANDLE file = CreateFileW(path.c_str(), access, sharing, nullptr, OPEN_EXISTING, flags, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return LastFailure("CreateFile");
  }
  return OwnedHandle(file);
}

Result<std::size_t> RunOverlapped(const OverlappedRequest& request, Duration timeout) {
  // Manual reset, so that waiting here does not use up the signal that `await` looks for.
  const OwnedHandle ended(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!ended) {
    return LastFailure("CreateEvent");
  }
  OVERLAPPED overlapped{};
  overlapped.hEvent = ended.get();

  if (!request.start(&overlapped)) {
    if (GetLastError() != ERROR_IO_PENDING) {
      return LastFailure(request.call);
    }
    const auto milliseconds = static_cast<DWORD>(std::chrono::ceil<std::chrono::milliseconds>(timeout).count());
    if (WaitForSingleObject(ended.get(), milliseconds) != WAIT_OBJECT_0) {
      request.cancel(&overlapped);
    }
  }

  DWORD count = 0;
  if (!request.await(&overlapped, &count)) {
    return LastFailure(request.call);
  }
  return std::size_t{count};
}

Result<std::size_t> RunOverlapped(HANDLE file, std::string_view call, std::function<BOOL(OVERLAPPED*)> start,
                                  Duration timeout) {
  const OverlappedRequest request{
      .call = call,
      .start = std::move(start),
      .cancel = [file](OVERLAPPED* overlapped) { CancelIoEx(file, overlapped); },
      .await = [file](OVERLAPPED* overlapped,
                      DWORD* count) { return GetOverlappedResult(file, overlapped, count, TRUE); },
  };
  return RunOverlapped(request, timeout);
}

}  // namespace zelmar::platform
