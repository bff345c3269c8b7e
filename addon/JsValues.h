#pragma once

#include <napi.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <string>

namespace zelmar::addon {

// Many methods answer a wrong argument by returning a TypeError, not by throwing it. Applications test for that.
inline Napi::Value TypeErrorResult(Napi::Env env, const std::string& message) {
  return Napi::TypeError::New(env, message).Value();
}

// What a maintenance method throws when it cannot start its work.
inline Napi::Error MakeSettingError(const Napi::CallbackInfo& info, const std::string& subject,
                                    const std::exception& cause) {
  return Napi::Error::New(
      info.Env(), subject + " value setting error: " + cause.what() + " type: " + std::to_string(info[1].Type()));
}

// Both throw the engine's own error for a value of another type.
inline std::int32_t ReadInt32(Napi::Value value) { return value.As<Napi::Number>().Int32Value(); }
inline std::string ReadString(Napi::Value value) { return value.As<Napi::String>().Utf8Value(); }

// Whether the value is an object with all of these properties.
inline bool HasAll(Napi::Value value, std::initializer_list<const char*> keys) {
  return value.IsObject() &&
         std::ranges::all_of(keys, [value](const char* key) { return value.As<Napi::Object>().Has(key); });
}

// Converts a property of any type to a text.
inline std::string ReadTextProperty(Napi::Value object, const char* key) {
  return object.As<Napi::Object>().Get(key).ToString();
}

// Throws as ReadInt32 does.
inline std::uint32_t ReadIdProperty(Napi::Value object, const char* key) {
  return static_cast<std::uint32_t>(ReadInt32(object.As<Napi::Object>().Get(key)));
}

// What JSON.parse returns or throws.
inline Napi::Value ParseJson(Napi::Env env, const std::string& text) {
  const auto json = env.Global().Get("JSON").As<Napi::Object>();
  return json.Get("parse").As<Napi::Function>().Call(json, {Napi::String::New(env, text)});
}

// An array of `convert(item)` for each item.
template <typename Range, typename Convert = std::identity>
Napi::Array MakeArray(Napi::Env env, const Range& items, Convert convert = {}) {
  const Napi::Array array = Napi::Array::New(env);
  std::uint32_t index = 0;
  for (const auto& item : items) {
    array.Set(index++, convert(item));
  }
  return array;
}

}  // namespace zelmar::addon
