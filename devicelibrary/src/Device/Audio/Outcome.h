#pragma once

#include <optional>
#include <utility>

#include "Device/Audio/PlaybackPhase.h"
#include "Device/Command/Response.h"

namespace zelmar::device::audio {

// How an audio operation ends, in the order in which it is reported.
struct Outcome {
  // The event repeats the response's message.
  static Outcome Failure(command::ResponsePtr response) {
    return {.event = FailureEvent(response->message), .response = response};
  }

  PlaybackEvent event;
  std::optional<configuration::StatusEvent> status{};
  command::ResponsePtr response = command::MakeResponse("Success");
};

}  // namespace zelmar::device::audio
