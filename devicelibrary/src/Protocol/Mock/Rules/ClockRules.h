#pragma once

#include <string>

#include "Protocol/Mock/Rules/PropertyRequest.h"
#include "Utilities/Bytes.h"

namespace zelmar::protocol::channel {

// "time" stands still, as a text like "13:05:09" or "01:05:09 PM".
bool StoreTimeOfDay(const PropertyRequest& request);
utilities::Bytes EncodeTimeOfDay(const std::string& text);

// "real_time_clock" keeps running: what is stored is the number of seconds by which it lags the machine's clock.
bool StoreRealTimeClock(const PropertyRequest& request);
utilities::Bytes PackLocalTime(std::int64_t lagSeconds);

}  // namespace zelmar::protocol::channel
