#include <malloc.h>

#include <cstddef>

#include "support/addon/Control.h"

#ifdef __SANITIZE_ADDRESS__
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace zelmar::test {
namespace {

// Hands a floating-point argument to the host, which nothing does while the module loads.
const Control Halve{"halve", [](const Napi::CallbackInfo& info) {
                      return Napi::Number::New(info.Env(), info[0].As<Napi::Number>().DoubleValue() / 2);
                    }};

// allocatedBytes(): what the whole process has taken from the allocator and not given back, or 0 if that is not known.
Napi::Value AllocatedBytes(const Napi::CallbackInfo& info) {
#if defined(__SANITIZE_ADDRESS__)
  return Napi::Value::From(info.Env(), __sanitizer_get_current_allocated_bytes());
#elif defined(__GLIBC__)
  const struct mallinfo2 heap = mallinfo2();
  return Napi::Value::From(info.Env(), heap.uordblks + heap.hblkhd);
#else
  return Napi::Value::From(info.Env(), 0);
#endif
}

const Control AllocatedBytesControl{"allocatedBytes", AllocatedBytes};

}  // namespace
}  // namespace zelmar::test
