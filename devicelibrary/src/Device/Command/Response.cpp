#include "Device/Command/Response.h"

#include <algorithm>
#include "Utilities/Exceptions.h"

namespace zelmar::device::command {
namespace {

struct Status {
  std::string_view name;
  std::uint16_t code;
};

constexpr Status StatusCodes[] = {
    {"ProgressTransfer", 111},
    {"BusyTransfer", 199},
    {"Success", 200},
    {"SuccessOpenFileWrite", 201},
    {"SuccessOpenFileRead", 202},
    {"SuccessWrite", 206},
    {"SuccessTransfer", 208},
    {"SuccessRead", 212},
    {"SuccessDeleteFile", 214},
    {"ErrorOpenFile", 403},
    {"ErrorPacketSize", 404},
    {"ErrorBufferFull", 405},
    {"ErrorWrite", 407},
    {"ErrorTransfer", 409},
    {"ErrorRead", 411},
    {"ErrorDeleteFile", 412},
    {"ErrorUnknownVersion", 413},
    {"ErrorSequenceNumber", 414},
    {"ErrorUnknownDestination", 415},
    {"ErrorUnknownCategoryId", 416},
    {"ErrorUnknownArgument", 417},
    {"ErrorUnsupportedCommand", 418},
    {"ErrorFirmwareUpdateInProgress", 419},
    {"ErrorTransport", 421},
    {"ErrorCrcHeader", 422},
    {"ErrorCrcData", 423},
    {"ErrorVoidReply", 424},
    {"ErrorUnknownSupportedFunction", 425},
    {"ErrorInvalidCmdContext", 426},
    {"ErrorInternalOnlyCmd", 427},
    {"ErrorInvalidTaggedMessage", 428},
    {"ErrorFileTransferInProgress", 430},
    {"ErrorAudioPlaybackInProgress", 431},
    {"ErrorTransferCanceled", 432},
    {"ErrorNAK", 433},
    {"ErrorDeviceError", 434},
    {"ErrorSrcDestMismatch", 435},
    {"ErrorInvalidLength", 436},
    {"ErrorUnrecognizedCategoryOrFunction", 437},
    {"ErrorUnrecognizedGetSetIdentifier", 438},
    {"ErrorOutOfRange", 439},
    {"ErrorInvalidStreamingHandleArgument", 441},
    {"ErrorWritePastEndOfFile", 442},
    {"ErrorStreamingHandleNotSet", 443},
    {"ErrorStreamAgentInUse", 444},
    {"ErrorStreamTimedOut", 445},
    {"ErrorStreamingHandleIncorrect", 446},
    {"ErrorInvalidStreamingOperation", 447},
    {"ErrorStreamWriteError", 448},
    {"ErrorStreamReadError", 449},
    {"ErrorStreamReadBufferTooSmall", 450},
    {"ErrorStreamWriteIncomplete", 451},
    {"ErrorAudioStreamInfoFailed", 461},
    {"ErrorAudioStreamSubscriptionFailed", 462},
    {"ErrorAudioStreamUnsubscribeFailed", 463},
    {"ErrorAudioStreamSendBufferFailed", 464},
    {"ErrorAudioStreamGetFileBufferFailed", 465},
    {"ErrorAudioStreamCaptureFailed", 466},
    {"ErrorAudioStreamInvalidVerHandleId", 467},
    {"ErrorUCPChannelNotFound", 470},
    {"ErrorParsingUCPReply", 471},
    {"ErrorUCPInvalidBTPacket", 472},
    {"ErrorUCPInvalidBTReply", 473},
    {"ErrorUCPBTNAKReply", 474},
    {"ErrorUCPBTInvalidBufferSize", 475},
    {"ErrorUCPBTInvalidArgument", 476},
    {"ErrorUCPBTTransferAborted", 477},
    {"ErrorUCPPushEventTimeout", 478},
    {"ErrorInvalidJsonReply", 490},
    {"ErrorMixerCfgCmdFailure", 491},
    {"ErrorUnknown", 499},
};

}  // namespace

std::uint16_t StatusCode(std::string_view status) {
  const auto* row = std::ranges::find(StatusCodes, status, &Status::name);
  return row != std::end(StatusCodes) ? row->code : UnknownErrorCode;
}

void Response::SetStatus(std::string_view name) {
  status = name;
  code = StatusCode(name);
}

void Response::SetText(std::string value) {
  valueType = ResponseValueType::Text;
  text = std::move(value);
}

void Response::SetInteger(std::int32_t value) {
  valueType = ResponseValueType::Integer;
  integer = value;
}

void Response::SetInteger64(std::int64_t value) {
  valueType = ResponseValueType::Integer64;
  integer64 = value;
}

ResponsePtr MakeResponse(std::string_view status, std::string message, std::string detail) {
  auto response = std::make_shared<Response>();
  response->SetStatus(status);
  response->message = std::move(message);
  response->detail = std::move(detail);
  return response;
}

ResponsePtr MakeFailureResponse(std::string_view status, std::string detail) {
  return MakeResponse(status, std::string(status), std::move(detail));
}

ResponsePtr MakeNoConnectionResponse() {
  return MakeResponse("ErrorNoActiveConnection", "The current device has no active connection.");
}

ResponsePtr MakeNoChannelResponse() { return MakeResponse("ErrorUCPChannelNotFound", "Uniconnect channel not found."); }

ResponsePtr MakeExceptionResponse(std::string fallback) {
  return MakeResponse("ErrorUnknown", utilities::CurrentExceptionText().value_or(std::move(fallback)));
}

}  // namespace zelmar::device::command
