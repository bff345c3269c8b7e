#include "addon/Emitters/Emitter.h"

#include <stdexcept>
#include <utility>

#include "Utilities/Exceptions.h"

namespace zelmar::addon {

// Still open only if a derived constructor threw.
Emitter::~Emitter() { EndEvents(); }

void Emitter::Bind(Napi::Object self) {
  self_ = Napi::Weak(self);
  applyEmit_ = Napi::Persistent(self.Get("applyEmit").As<Napi::Function>());
}

void Emitter::Open(const std::string& resourceName) {
  if (applyEmit_.IsEmpty()) {  // A getter that Bind runs has called back.
    throw std::logic_error("The object is still being constructed.");
  }
  queue_ = EventQueue::Open(applyEmit_.Env(), resourceName, applyEmit_.Value());
  open_ = true;
}

void Emitter::Emit(const std::string& name, Napi::Value payload) {
  if (!open_) {
    return;
  }
  const Napi::Env env = payload.Env();
  const Napi::Object self = self_.Value();
  if (!self.IsEmpty()) {  // Else it has been collected, and is about to be finalised.
    applyEmit_.Value().Call(env.Undefined(), {self, Napi::String::New(env, name), payload});
  }
}

void Emitter::Close() noexcept {
  if (std::exchange(open_, false)) {
    EndEvents();
    utilities::RunGuarded([this] { OnClose(); });
    Release();
  }
}

void Emitter::EndEvents() noexcept {
  subscriptions_.clear();
  if (queue_) {
    queue_->Close();
  }
}

}  // namespace zelmar::addon
