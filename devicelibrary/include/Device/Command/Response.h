#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "Utilities/Bytes.h"

namespace zelmar::device::command {

// Which of a response's fields holds the decoded value. Those without a remark are in its record.
enum class ResponseValueType : std::uint32_t {
  Text = 0,       // `text`. Also the type of a response that nothing has decoded.
  Integer = 1,    // `integer`, and its name in `text` if it has one.
  Integer64 = 2,  // `integer64`.
  BubbleLocation = 3,
  DeviceStatus = 5,
  ExtendedLocation = 6,
  TdoaLocation = 7,
  Geometry = 8,
  ZoneDefinition = 9,
  SecondBarOrRoom = 10,
  AudioStreamSubscription = 11,
  AudioFrames = 12,  // `payload`.
  Data = 13,         // `data`.
  MicrophoneEq = 14,
  BlockTransferInfo = 15,
  VexaGeometry = 16,
  VexaRoomDimensions = 17,
  ComponentInfo = 18,
  TalkerPosition = 19,
  BarPositionOverride = 20,
  VexaBubbleDebug = 21,
  FirmwareUpdateStatus = 22,
  UdpLinkInfo = 23,
  AudioStreamBlock = 24,
  AgcSettings = 25,
};

inline constexpr std::uint16_t SuccessCode = 200;
inline constexpr std::uint16_t UnknownErrorCode = 499;

// The integer of a reply that is too short to hold one. The response remains a success.
inline constexpr std::int32_t NoValue = -1;

// The code of a status name. A name that the table lacks is still a legal status, with UnknownErrorCode.
std::uint16_t StatusCode(std::string_view status);

// The outcome of a command or of a device operation. Made by MakeResponse.
struct Response {
  bool Ok() const { return code == SuccessCode; }

  // Sets the status name together with its code.
  void SetStatus(std::string_view name);

  // Each sets a decoded value together with its type.
  void SetText(std::string value);
  void SetInteger(std::int32_t value);
  void SetInteger64(std::int64_t value);
  template <typename Record>
  void SetRecord(ResponseValueType type, Record value) {
    valueType = type;
    record = std::move(value);
  }

  // The structured value, or a zeroed one when the response holds none of that type.
  template <typename Record>
  Record GetRecord() const {
    const auto* held = std::any_cast<Record>(&record);
    return held != nullptr ? *held : Record{};
  }

  std::string status;
  std::uint16_t code = 0;
  std::string message;
  std::string detail;

  // A file command that failed may ask to be sent again after a pause.
  bool failed = false;
  std::uint64_t retryWaitMs = 0;

  utilities::Bytes payload;  // The value bytes of the reply.
  ResponseValueType valueType = ResponseValueType::Text;
  std::string text;
  std::int32_t integer = 0;
  std::int64_t integer64 = 0;
  std::any record;
  utilities::SharedBytes data;

  bool pushEvent = false;  // When the device pushed this value, `text` is published as a status event.
};

using ResponsePtr = std::shared_ptr<Response>;
using ResponseCallback = std::function<void(ResponsePtr)>;

ResponsePtr MakeResponse(std::string_view status, std::string message = {}, std::string detail = {});

// A failure whose message repeats its status name.
ResponsePtr MakeFailureResponse(std::string_view status, std::string detail = {});

// The answer to a request whose device has gone or is shutting down.
ResponsePtr MakeNoConnectionResponse();

// The answer to a request that finds no channel to travel on.
ResponsePtr MakeNoChannelResponse();

// For use inside a catch block: "ErrorUnknown", with the exception's text, or with `fallback` if it has none.
ResponsePtr MakeExceptionResponse(std::string fallback = {});

}  // namespace zelmar::device::command
