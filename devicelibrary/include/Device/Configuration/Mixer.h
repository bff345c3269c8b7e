#pragma once

#include "Device/Command/Command.h"

// The hub answers a "mixer_cfg" request either directly or later, with a pushed event. A caller that wants the answer
// passes a ReplyText with the request. It then waits in the pending reply slot, of which the process has one, and is
// given the JSON of the next answer (an empty text if that is unreadable). A later caller displaces it.
namespace zelmar::device::configuration {

// Empties the slot if `reply` still waits there. A caller that gives up must do so, or the next pushed answer would go
// to it and not be published.
void WithdrawMixerReply(const command::ReplyText& reply);

}  // namespace zelmar::device::configuration
