#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>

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

inline Failure ComFailure(std::string_view call, HRESULT status) { return {call, static_cast<std::uint32_t>(status)}; }

}  // namespace zelmar::platform
