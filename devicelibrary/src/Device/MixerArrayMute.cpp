#include "Device/MixerArrayMute.h"

#include <chrono>
#include <future>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "Device/Configuration/Mixer.h"
#include "Device/PropertyText.h"
#include "Platform/Clock.h"
#include "Platform/Immortal.h"
#include "Utilities/Json.h"
#include "Utilities/ScopeExit.h"

namespace zelmar::device {

namespace {

using command::MakeFailureResponse;
using command::ResponsePtr;

constexpr std::chrono::seconds AnswerTimeout{3};

std::string RequestText(const std::vector<int>& values) {
  if (values.empty()) {
    return R"({"op": "GET","qry_AudioProfile": {"endpoint_name": "aux_in_1"}})";
  }
  return std::string(R"({"op": "SET","qry_AudioProfile": {"endpoint_name": "aux_in_1","configured": 0,)") +
         R"("mic_media_select": 1, "audience_mute": )" + (values.front() != 0 ? "1" : "0") +
         R"(},"update_mask": "configured,mic_media_select,mono_stereo_select,audience_mute"})";
}

ResponsePtr DecodeAnswer(const std::string& text, bool isRead) {
  const nlohmann::json answer = utilities::TryParseJson(text);
  const auto valueAt = [&answer](const char* path) {
    const nlohmann::json::json_pointer pointer(path);
    return answer.contains(pointer) ? answer[pointer] : nlohmann::json();
  };
  const nlohmann::json success = valueAt("/success");
  const nlohmann::json mute = valueAt("/profile/audience_mute");
  if (!success.is_boolean() || (isRead && !mute.is_number_integer())) {
    return MakeFailureResponse("ErrorInvalidJsonReply");
  }
  if (!success.get<bool>()) {
    return MakeFailureResponse("ErrorMixerCfgCmdFailure");
  }

  ResponsePtr response = command::MakeResponse("Success");
  if (isRead) {
    response->SetInteger(mute.get<std::int32_t>());
    response->text = response->integer != 0 ? "true" : "false";
  }
  return response;
}

}  // namespace

ResponsePtr MixerCfgArrayMute(const AgentSession& session, const std::vector<int>& values) {
  static const platform::Immortal<std::mutex> turn;
  const std::lock_guard lock(*turn);

  const auto reply = std::make_shared<std::promise<std::string>>();
  std::future<std::string> answer = reply->get_future();
  const utilities::ScopeExit withdraw([&reply] { configuration::WithdrawMixerReply(reply); });

  ResponsePtr sent = session.Request("mixer_cfg", TextToValues(RequestText(values)), reply);
  if (!sent->Ok()) {
    return sent;
  }
  if (answer.wait_for(platform::TimeoutLength(AnswerTimeout)) != std::future_status::ready) {
    return MakeFailureResponse("ErrorUCPPushEventTimeout");
  }
  return DecodeAnswer(answer.get(), values.empty());
}

}  // namespace zelmar::device
