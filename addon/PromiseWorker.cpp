#include "addon/PromiseWorker.h"

#include <memory>
#include <mutex>
#include <utility>

#include "Utilities/ScopeExit.h"
#include "Utilities/Signal.h"
#include "addon/Emitters/EventQueue.h"

namespace zelmar::addon {
namespace {

using device::command::MakeExceptionResponse;
using device::command::MakeResponse;
using device::command::Response;
using device::command::ResponseCallback;
using device::command::ResponsePtr;

constexpr char UnknownException[] = "A native exception was thrown";

// Keeps the first response that it is offered.
class FirstResponse {
 public:
  void Offer(ResponsePtr response) {
    {
      const std::lock_guard lock(mutex_);
      if (!response_) {
        response_ = std::move(response);
      }
    }
    offered_.Raise();
  }

  ResponsePtr Wait() {
    offered_.Wait();
    const std::lock_guard lock(mutex_);
    return response_;
  }

 private:
  utilities::Signal offered_;
  std::mutex mutex_;
  ResponsePtr response_;
};

// Sees to it that `answer` is called at least once: the last copy of the request's callback calls it as it goes.
void MakeRequest(const Request& request, const ResponseCallback& answer) {
  utilities::ScopeExit lastWord(
      [answer] { answer(MakeResponse("ErrorUnknown", "The request ended without an answer.")); });
  const ResponseCallback callback = [answer, guard = std::make_shared<decltype(lastWord)>(std::move(lastWord))](
                                        ResponsePtr response) { answer(std::move(response)); };
  try {
    request(callback);
  } catch (...) {
    answer(MakeExceptionResponse(UnknownException));
  }
}

class PromiseWorker final : public Napi::AsyncWorker {
 public:
  PromiseWorker(Napi::Env env, std::function<ResponsePtr()> operation, Settle settle)
      : AsyncWorker(env), deferred_(env), operation_(std::move(operation)), settle_(std::move(settle)) {}

  Napi::Promise Promise() const { return deferred_.Promise(); }

 private:
  void Execute() override {
    try {
      response_ = operation_();
    } catch (...) {
      response_ = MakeExceptionResponse(UnknownException);
    }
  }

  void OnOK() override {
    const auto [resolved, value] = Decide();
    if (resolved) {
      deferred_.Resolve(value);
    } else {
      deferred_.Reject(value);
    }
  }

  Settlement Decide() {
    try {
      return settle_(Env(), *response_);
    } catch (...) {
      return settle_(Env(), *MakeExceptionResponse(UnknownException));
    }
  }

  const Napi::Promise::Deferred deferred_;
  const std::function<ResponsePtr()> operation_;
  const Settle settle_;
  ResponsePtr response_;
};

}  // namespace

std::string FailureReason(const Response& response) {
  return response.message.empty() ? response.status : response.message;
}

Settlement RejectWithText(Napi::Env env, const std::string& text) { return {false, Napi::String::New(env, text)}; }

Settlement RejectWithError(Napi::Env env, const char* message, const Response& response, const std::string& details) {
  const Napi::Object error = Napi::Error::New(env, message).Value();
  error.Set("code", response.code);
  error.Set("details", details);
  return {false, error};
}

Napi::Promise QueueWork(Napi::Env env, std::function<ResponsePtr()> operation, Settle settle) {
  auto worker = std::make_unique<PromiseWorker>(env, std::move(operation), std::move(settle));
  worker->Queue();
  return worker.release()->Promise();  // A queued worker deletes itself.
}

Napi::Promise QueueWork(Napi::Env env, const DeviceHandle& handle, std::function<ResponsePtr(Device&)> operation,
                        Settle settle) {
  if (!handle.IsOpen()) {
    return QueueWork(env, device::command::MakeNoConnectionResponse, std::move(settle));
  }
  return QueueWork(
      env, [device = handle.Share(), operation = std::move(operation)] { return operation(*device); },
      std::move(settle));
}

Napi::Promise ResolveWithNull(Napi::Env env, platform::Duration pause) {
  return QueueWork(
      env,
      [pause] {
        platform::Sleep(pause);
        return MakeResponse("Success");
      },
      [](Napi::Env settling, const Response&) { return Resolve(settling.Null()); });
}

Napi::Promise QueueWorkOnAnswer(Napi::Env env, const Request& request, std::function<void(const Response&)> finish,
                                Settle settle) {
  const Napi::Promise::Deferred deferred(env);
  const std::shared_ptr<EventQueue> answers = EventQueue::Open(env, "generic");
  MakeRequest(request,
              [answers, deferred, finish = std::move(finish), settle = std::move(settle)](const ResponsePtr& response) {
                const auto operation = [finish, response] {
                  finish(*response);
                  return response;
                };
                answers->Post([answers, deferred, operation, settle](Napi::Env delivering) {
                  answers->Close();
                  deferred.Resolve(QueueWork(delivering, operation, settle));
                });
              });
  return deferred.Promise();
}

ResponsePtr AwaitResponse(const Request& request) {
  const auto first = std::make_shared<FirstResponse>();
  MakeRequest(request, [first](ResponsePtr response) { first->Offer(std::move(response)); });
  return first->Wait();
}

}  // namespace zelmar::addon
