#include "Protocol/Mock/Rules/ClockRules.h"

#include <ctime>
#include <stdexcept>

#include "Platform/LocalTime.h"
#include "Platform/Service.h"
#include "Protocol/Mock/NumberText.h"
#include "Utilities/ByteWriter.h"
#include "Utilities/Format.h"
#include "Utilities/Substrings.h"

namespace zelmar::protocol::channel {
namespace {

using platform::LocalTime;
using platform::Service;
using utilities::Contains;

constexpr std::uint8_t TwelveHourForm = 1;
constexpr std::uint8_t TwentyFourHourForm = 2;
constexpr int Noon = 12;
constexpr int CalendarBaseYear = 1900;

[[noreturn]] void ThrowBeyondCalendar() { throw std::out_of_range("The mock device's clock is beyond the calendar."); }

}  // namespace

bool StoreTimeOfDay(const PropertyRequest& request) {
  utilities::ByteReader in = request.Payload(4);
  const bool twelveHours = in.U8() == TwelveHourForm;
  int hour = in.U8();
  const int minute = in.U8();
  const int second = in.U8() % 60;

  const char* suffix = "";
  if (twelveHours) {
    suffix = hour < Noon ? " AM" : " PM";
    hour = hour == 0 || hour == Noon ? Noon : hour % Noon;
  }
  return request.mock.SetString(request.StatePath(),
                                utilities::Format("%02d:%02d:%02d%s", hour, minute, second, suffix));
}

utilities::Bytes EncodeTimeOfDay(const std::string& text) {
  const bool twelveHours = Contains(text, "M");
  utilities::Bytes reply{twelveHours ? TwelveHourForm : TwentyFourHourForm};
  for (const std::string& piece : utilities::Split(text, ':')) {
    reply.push_back(static_cast<std::uint8_t>(ReadInt(piece)));
  }
  if (twelveHours) {
    std::uint8_t& hour = reply.at(1);
    hour = static_cast<std::uint8_t>(hour % Noon + (Contains(text, "P") ? Noon : 0));
  }
  return reply;
}

bool StoreRealTimeClock(const PropertyRequest& request) {
  utilities::ByteReader in = request.Payload(7);
  std::tm calendar{};
  calendar.tm_year = in.U16Le() - CalendarBaseYear;
  calendar.tm_mon = in.U8() - 1;
  calendar.tm_mday = in.U8();
  calendar.tm_hour = in.U8();
  calendar.tm_min = in.U8();
  calendar.tm_sec = in.U8();
  calendar.tm_isdst = -1;

  const auto time = Service<LocalTime>::Get().FromCalendar(calendar);
  if (!time.Ok()) {
    ThrowBeyondCalendar();
  }
  return request.mock.SetInt64(request.StatePath(), std::time(nullptr) - *time);
}

utilities::Bytes PackLocalTime(std::int64_t lagSeconds) {
  std::time_t time = 0;
  if (__builtin_sub_overflow(std::time(nullptr), lagSeconds, &time)) {
    ThrowBeyondCalendar();
  }
  const auto calendar = Service<LocalTime>::Get().ToCalendar(time);
  if (!calendar.Ok()) {
    ThrowBeyondCalendar();
  }
  utilities::ByteWriter out;
  out.U16Le(static_cast<std::uint16_t>(static_cast<std::uint16_t>(calendar->tm_year) + CalendarBaseYear));
  for (const int field :
       {calendar->tm_mon + 1, calendar->tm_mday, calendar->tm_hour, calendar->tm_min, calendar->tm_sec}) {
    out.U8(static_cast<std::uint8_t>(field));
  }
  return out.Take();
}

}  // namespace zelmar::protocol::channel
