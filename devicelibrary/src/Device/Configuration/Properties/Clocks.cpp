// The time of day, and the date.

#include "Device/Configuration/Properties/Families.h"
#include "Utilities/BoundedTypes/value.h"
#include "Utilities/Format.h"

namespace zelmar::device::configuration {
namespace {

using utilities::CheckBounds;
using utilities::Format;

// A time of day is its format, hour, minute and second. The hour runs to 23 in both formats.
constexpr std::size_t TimeFields = 4;
enum TimeFormat : std::uint8_t { TwelveHours = 1, TwentyFourHours = 2 };

void EncodeTime(Command& command) {
  const auto values =
      RequireValues(command, TimeFields, "this function requires a vector of 4 (four) integers as its argument. ");
  CheckBounds(TwelveHours, TwentyFourHours, values[0]);
  CheckBounds(0, 23, values[1]);
  CheckBounds(0, 59, values[2]);
  CheckBounds(0, 59, values[3]);
  AppendLowBytes(command, values);
}

void DecodeTime(const Command&, Response& response) {
  if (response.payload.size() != TimeFields) {
    response.SetText("failed to get time data");
    return;
  }
  ByteReader in(response.payload);
  const int format = in.U8();
  int hour = in.U8();
  const int minute = in.U8();
  const int second = in.U8();
  const char* halfOfDay = "";
  if (format == TwelveHours) {
    halfOfDay = hour < 12 ? " AM" : " PM";
    hour = hour == 0 || hour == 12 ? 12 : hour % 12;
  }
  response.SetText(Format("%02d:%02d:%02d%s", hour, minute, second, halfOfDay));
}

constexpr Property Time{
    .name = "time",
    .access = ReadWrite,
    .range = {1, 1},
    .products = {{Qorb5, {6, 3, 5}, Since(1, 0, 0)}},
    .encode = EncodeTime,
    .decode = DecodeTime,
};

void EncodeDateAndTime(Command& command) {
  const auto values = RequireExactValues(
      command, 6, "this function requires in order the values of: year, month, day, hour, minute, second.");
  command.payload.U16Le(LowWord(values.front()));
  AppendLowBytes(command, values.subspan(1));
}

void DecodeDateAndTime(const Command&, Response& response) {
  ByteReader in(response.payload);
  std::string text = std::to_string(in.U16Le());
  for (const char separator : {'-', '-', ' ', ':', ':'}) {
    text += Format("%c%02d", separator, in.U8());
  }
  if (in.Remaining() == 0) {
    SetTextIfRead(response, in, text);
  } else {
    response.SetInteger(NoValue);
  }
}

constexpr Property RealTimeClock{
    .name = "real_time_clock",
    .access = ReadWrite,
    .products = {{VexaHub, {0, 5, 8}, AnyVersion, KnownBuilds}},
    .prepare = ListOnlyForManufacturing,
    .encode = EncodeDateAndTime,
    .decode = DecodeDateAndTime,
};

}  // namespace

void RegisterClocks(command::CommandRegistry& registry) { Register(registry, {&Time, &RealTimeClock}); }

}  // namespace zelmar::device::configuration
