#pragma once

#include <napi.h>

#include <cstdint>

#include "Utilities/Bytes.h"
#include "addon/JsValues.h"

// What the controls take and give besides the values of the bindings.

namespace zelmar::test {

inline std::uint8_t ReadByte(Napi::Value value) { return static_cast<std::uint8_t>(addon::ReadInt32(value)); }

inline std::uint16_t ReadUsbId(Napi::Value value) { return static_cast<std::uint16_t>(addon::ReadInt32(value)); }

inline utilities::Bytes ReadBuffer(Napi::Value value) {
  const auto buffer = value.As<Napi::Buffer<std::uint8_t>>();
  return {buffer.Data(), buffer.Data() + buffer.Length()};
}

inline Napi::Value MakeBuffer(Napi::Env env, utilities::ByteView bytes) {
  return Napi::Buffer<std::uint8_t>::Copy(env, bytes.data(), bytes.size());
}

}  // namespace zelmar::test
