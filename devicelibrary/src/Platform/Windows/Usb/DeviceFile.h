#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "Platform/Clock.h"
#include "Platform/Result.h"

namespace zelmar::platform {

template <auto Release>
struct Releaser {
  void operator()(auto* handle) const { Release(handle); }
};

// Owns a system handle, and passes it to `Release` unless it is null.
template <typename Handle, auto Release>
using Owned = std::unique_ptr<std::remove_pointer_t<Handle>, Releaser<Release>>;

using OwnedHandle = Owned<HANDLE, CloseHandle>;

// Call it before anything else can change the thread's last error.
inline Failure LastFailure(std::string_view call) { return {call, GetLastError()}; }

inline Result<> Outcome(bool succeeded, std::string_view call) { return succeeded ? Result<>() : LastFailure(call); }

Result<OwnedHandle> OpenDeviceFile(const std::wstring& path, DWORD access, DWORD sharing, DWORD flags);

// The system calls that make up one overlapped request.
struct OverlappedRequest {
  std::string_view call;
  std::function<BOOL(OVERLAPPED*)> start;
  std::function<void(OVERLAPPED*)> cancel;
  std::function<BOOL(OVERLAPPED*, DWORD* count)> await;  // Blocks until the request has ended.
};

// Runs a request, cancelling it at the time-out, and gives the number of bytes moved. A cancelled request still owns
// its buffer and its OVERLAPPED until it has ended, so this returns only then.
Result<std::size_t> RunOverlapped(const OverlappedRequest& request, Duration timeout);

// The same for a request on a file handle.
Result<std::size_t> RunOverlapped(HANDLE file, std::string_view call, std::function<BOOL(OVERLAPPED*)> start,
                                  Duration timeout);

}  // namespace zelmar::platform
