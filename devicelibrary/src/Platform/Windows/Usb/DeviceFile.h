#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "Platform/Clock.h"
#include "Platform/Result.h"
#include "Platform/Windows/SystemCalls.h"

namespace zelmar::platform {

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
