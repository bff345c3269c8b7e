#pragma once

#include <napi.h>

#include <functional>
#include <string>

#include "Device/Command/Response.h"
#include "Platform/Clock.h"
#include "addon/DeviceHandle.h"

// Every method that returns a promise is an operation, which runs on the worker pool and yields a response, and a
// function that settles the promise from that response on the JavaScript thread.
namespace zelmar::addon {

struct Settlement {
  bool resolved = false;
  Napi::Value value;
};

inline Settlement Resolve(Napi::Value value) { return {true, value}; }

// The failure's message or, where it has none, its status name, so that every rejection names its reason.
std::string FailureReason(const device::command::Response& response);

// The two shapes of a rejection: a plain string, and an Error with the response's `code` and these `details`.
Settlement RejectWithText(Napi::Env env, const std::string& text);
Settlement RejectWithError(Napi::Env env, const char* message, const device::command::Response& response,
                           const std::string& details);

using Settle = std::function<Settlement(Napi::Env, const device::command::Response&)>;

// If either function throws, `settle` is given an "ErrorUnknown" response with the exception's text, so that every
// failure has the method's own shape.
Napi::Promise QueueWork(Napi::Env env, std::function<device::command::ResponsePtr()> operation, Settle settle);

// The same for an operation on a device. With a closed handle the response is "ErrorNoActiveConnection".
Napi::Promise QueueWork(Napi::Env env, const DeviceHandle& handle,
                        std::function<device::command::ResponsePtr(Device&)> operation, Settle settle);

// For work that has been done already: resolves with null, after the pause.
Napi::Promise ResolveWithNull(Napi::Env env, platform::Duration pause = {});

// Something that answers through its callback, on any thread. The first response counts. A request that throws before
// it has answered, or drops the callback uncalled, yields "ErrorUnknown".
using Request = std::function<void(const device::command::ResponseCallback&)>;

// For a request that returns at once and may answer minutes later. Node.js waits for its pool before `process.exit` or
// the end of a worker, so the request is made here, and only `finish` runs on the pool, once the response has come.
Napi::Promise QueueWorkOnAnswer(Napi::Env env, const Request& request,
                                std::function<void(const device::command::Response&)> finish, Settle settle);

// Makes the request and waits, however long, for its response.
device::command::ResponsePtr AwaitResponse(const Request& request);

// Likewise for a member of Device whose last parameter is the callback.
template <typename Member, typename... Arguments>
device::command::ResponsePtr Await(Device& device, Member member, const Arguments&... arguments) {
  return AwaitResponse([&](const auto& callback) { (device.*member)(arguments..., callback); });
}

}  // namespace zelmar::addon
