/*
 * Carries out one get or set of a camera property as its table entry describes it. The constructor
 * copies the entry into the command, checks it against the camera, validates the caller's values
 * and encodes the first one into the payload. Execute then sends one packet, reads one reply and
 * decodes it by the property's decoder. Whether values were given decides between get and set
 * throughout, and the property must outlive the command, which keeps a reference to it.
 */
#include "Device/Camera/Command.h"

#include <chrono>
#include <string>
#include <utility>

#include "Protocol/Channel/Uvc.h"
#include "Protocol/Packet/CameraPacket.h"
#include "Utilities/BoundedTypes/value.h"
#include "Utilities/ByteReader.h"
#include "Utilities/Substrings.h"

namespace zelmar::device::camera {
namespace {

using command::LowByte;
using command::MakeResponse;
using command::NoValue;
using command::Refuse;
using command::Response;
using command::ResponsePtr;
using utilities::ByteReader;

constexpr std::size_t SerialRecordSize = 64;
constexpr std::size_t TrackingPayloadSize = 8;
constexpr std::chrono::milliseconds ReplyDelay{1};

// The status is the facade's own number, which the table of status names does not hold.
ResponsePtr ResponseToFailure(const protocol::ReplyResult& result) {
  ResponsePtr response = command::MakeFailureResponse(result.statusName, result.message);
  response->code = result.status;
  return response;
}

}  // namespace

Command::Command(const Property& property, command::CommandArgs args)
    : command::Command(std::move(args)), property_(property) {
  name = property.name;
  access = property.access;
  range = property.range;
  support = {.products = property.products, .builds = property.builds, .versions = property.versions};
  NameValues(property.texts);
  if (property.decoder == Decoder::SerialText) {
    // The same buffer is handed to the request packet in Exchange, and DecodeResponse falls back
    // on it.
    serialRecord_ = utilities::Share(utilities::Bytes(SerialRecordSize));
  }

  // A probe leaves the camera alone, and so keeps the range of the table. Otherwise the camera's
  // own range has to be in place before Validate runs.
  if (!Args().probe) {
    CheckSupported();
    QueryRange();
  }
  Validate();

  if (!Values().empty()) {
    Encode(Values().front());
  } else if (property.setter == Setter::RequiredByte) {
    Refuse("RestoreDefaults is not gettable.");
  }
}

bool Command::HasStandardControl() const {
  return property_.control.set == ControlSet::CameraControl || property_.control.set == ControlSet::VideoProcessing;
}

// A simulated camera answers for everything.
void Command::CheckSupported() const {
  const auto* camera = dynamic_cast<const protocol::channel::Uvc*>(&Channel());
  if (camera == nullptr) {
    return;
  }
  const Control& control = property_.control;
  const bool lacksControl =
      control.set == ControlSet::Unavailable ||
      (HasStandardControl() && !camera->IsControlSupported(control.id, control.set == ControlSet::CameraControl));
  // A property that needs a value is let through here without one, so that the constructor can
  // refuse it with its own message.
  const bool nothingToRead = Values().empty() && !IsReadable(access) && property_.setter != Setter::RequiredByte;
  if (lacksControl || nothingToRead) {
    Refuse("property not supported.");
  }
}

void Command::QueryRange() {
  if (!HasStandardControl()) {
    return;
  }
  const Control& control = property_.control;
  // If the camera gives no range, that of the table stays.
  if (const auto own =
          Channel().GetControlRange(control.id, control.set == ControlSet::CameraControl, control.autoMode)) {
    range = {.min = own->min, .max = own->max, .step = own->step};
  }
}

void Command::Encode(int value) {
  switch (property_.setter) {
    case Setter::Byte:
    case Setter::RequiredByte:
      SetValue(value);
      break;
    case Setter::Long:
      SetLongValue(value);
      break;
    case Setter::Preset:
      // The range is checked on the caller's number, and the byte sent is one less: 5 goes out as
      // 4.
      payload.U8(LowByte(command::RequireWithin(range.min, range.max, value) - 1));
      break;
    case Setter::TrackingRetainSeconds:
      SetTrackingValue(0, value);
      break;
    case Setter::TrackingArea:
      SetTrackingValue(1, value);
      break;
    case Setter::TrackingMode:
      SetTrackingValue(2, value);
      break;
    // The payload stays empty, yet the request is still a set, because the caller gave a value.
    case Setter::Ignored:
      break;
  }
}

// The tracking settings share one control, and each has a byte of it.
void Command::SetTrackingValue(std::size_t index, int value) {
  utilities::CheckBounds<std::int64_t>(range.min, range.max, value);
  // A tracking area of 2 has index 1, and becomes a zero, the 2, and padding up to eight bytes.
  payload.Zeros(index).U8(LowByte(value)).PadTo(TrackingPayloadSize);
}

// No exception leaves this method: one thrown while decoding is reported as a transport error too.
ResponsePtr Command::Execute() {
  try {
    return Exchange();
  } catch (...) {
    return MakeResponse("ErrorTransport");
  }
}

ResponsePtr Command::Exchange() {
  const auto request = std::make_shared<protocol::camera::Packet>(
      protocol::Message{.category = property_.ids.category,
                        .function = property_.ids.function,
                        .getSet = Values().empty() ? protocol::GetSet::Get : protocol::GetSet::Set,
                        .payload = utilities::ToBytes(payload.View()),
                        .name = name,
                        .valueTexts = valueTexts},
      property_.control.id, serialRecord_);

  // Held over write, pause and read, so that no other holder of the lock can come between the
  // request and its reply.
  const protocol::channel::ExchangeLock lock(Channel());
  if (!Channel().Write(request)) {
    return MakeResponse("ErrorTransport");
  }
  Pause(ReplyDelay);
  protocol::ReplyResult result = request->ParseReply(Channel().Read());
  if (!result.ok) {
    return ResponseToFailure(result);
  }

  ResponsePtr response = MakeResponse("Success");
  response->payload = std::move(result.value);
  DecodeResponse(*response);
  return response;
}

void Command::DecodeResponse(Response& response) {
  ByteReader in(response.payload);
  switch (property_.decoder) {
    case Decoder::Integer:
    case Decoder::SignedInteger:
      DecodeInteger(response);
      break;
    case Decoder::Integer64: {
      const std::int64_t value = in.I64Le();
      // A payload of fewer than eight bytes gives NoValue instead of a half-read number.
      response.SetInteger64(in.Ok() ? value : NoValue);
      break;
    }
    case Decoder::WhiteBalance: {
      // Only the first two bytes count, low byte first: 5000 arrives as 0x88 0x13.
      const std::uint16_t kelvin = in.U16Le();
      response.SetInteger(in.Ok() ? kelvin : NoValue);
      break;
    }
    case Decoder::SerialText:
      // An empty payload means that the text is looked for in the shared record, which the
      // constructor has made for this decoder.
      response.SetText(std::string(
          utilities::WithoutPadding(utilities::AsText(response.payload.empty() ? *serialRecord_ : response.payload))));
      break;
  }
}

// A standard control answers with eight bytes, everything else with one.
void Command::DecodeInteger(Response& response) const {
  if (response.payload.empty()) {
    response.SetInteger(NoValue);
    return;
  }
  ByteReader in(response.payload);
  std::int32_t value = 0;
  if (in.Remaining() == sizeof(std::int64_t)) {
    // Takes the low four of the eight bytes; the upper four are not read.
    value = in.I32Le();
  } else {
    value = property_.decoder == Decoder::SignedInteger ? in.I8() : in.U8();
  }
  // Only a value that fits a byte is looked up by name. The integer is set in either case.
  if (command::FitsByte(value)) {
    DecodeNamedByte(response, LowByte(value));
  }
  response.SetInteger(value);
}

}  // namespace zelmar::device::camera
