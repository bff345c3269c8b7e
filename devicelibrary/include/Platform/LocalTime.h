#pragma once

#include <ctime>

#include "Platform/Result.h"

namespace zelmar::platform {

// Converts between seconds since 1970 and the calendar of the machine's time zone, from any thread.
class LocalTime {
 public:
  virtual ~LocalTime() = default;

  virtual Result<std::tm> ToCalendar(std::time_t time) = 0;

  // As std::mktime: fields out of range carry over, and tm_isdst says whether daylight saving applies (-1: find out).
  virtual Result<std::time_t> FromCalendar(std::tm calendar) = 0;
};

}  // namespace zelmar::platform
