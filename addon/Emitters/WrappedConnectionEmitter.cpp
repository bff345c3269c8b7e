#include "addon/Emitters/WrappedConnectionEmitter.h"

#include <cstdint>
#include <functional>
#include <string>

#include "Utilities/Console.h"
#include "Utilities/Substrings.h"
#include "Utilities/Text.h"

namespace zelmar::addon {
namespace {

using device::configuration::StatusEvent;
using device::connection::Event;
using device::connection::Status;

std::string EventName(Status status) {
  switch (status) {
    case Status::Connected:
      return "connected";
    case Status::Disconnected:
      return "disconnected";
    case Status::Resetting:
      return "resetting";
    case Status::Reconnected:
      return "reconnected";
  }
  utilities::PrintLine("Unrecognized Connection Status: (" + std::to_string(static_cast<std::int32_t>(status)) + ")");
  return {};
}

}  // namespace

Napi::Function WrappedConnectionEmitter::Init(Napi::Env env) { return DefineClass(env, ClassName, {}); }

WrappedConnectionEmitter::WrappedConnectionEmitter(const Napi::CallbackInfo& info)
    : ObjectWrap(info),
      DeviceEmitter(info, "Objects of type ZelmarConnectionEmitter can only be constructed by native code.") {
  Open(info, "DeviceConnectionThreadSafeFunction:");
  device::DeviceEvents& events = GetDevice().Events();
  Listen<Event>(events.connection, std::bind_front(&WrappedConnectionEmitter::EmitConnectionEvent, this));
  Listen<StatusEvent>(events.status, std::bind_front(&WrappedConnectionEmitter::EmitFactoryReset, this));
}

void WrappedConnectionEmitter::EmitConnectionEvent(Napi::Env env, const Event& event) {
  Emit(EventName(event.status), Napi::String::New(env, utilities::ToUpperAscii(utilities::WideToUtf8(event.id))));
}

void WrappedConnectionEmitter::EmitFactoryReset(Napi::Env env, const StatusEvent& event) {
  if (utilities::Contains(event.name, "FactoryReset")) {
    Emit("factory-reset-in-progress", Napi::Boolean::New(env, event.name != "FactoryResetFinished"));
  }
}

}  // namespace zelmar::addon
