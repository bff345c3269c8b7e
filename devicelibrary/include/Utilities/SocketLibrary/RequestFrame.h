#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "Utilities/Bytes.h"

// The frames in which a request to a device of a mock server travels. Their lengths are big-endian, unlike the
// integers of the session that carries them.
namespace zelmar::utilities::socket_library {

// A server may answer with codes beyond these.
enum class ResultCode : std::uint8_t {
  Success = 0,
  TaskRunning = 1,
  TaskCancelled = 2,
  InvalidProperty = 129,
  ServerError = 130,
  InvalidOp = 131,
  OpNotImplemented = 132,
  InvalidReplyBuf = 133,
  MockGetError = 134,
  MockSetError = 135,
  TaskAlreadyInProgressError = 136,
  TaskExecuteError = 137,
  AudioStreamSubscriptionError = 138,
  BarAlreadyConnectedError = 144,
  BarNotConnectedError = 145,
};

struct DeviceReply {
  ResultCode result = ResultCode::Success;
  Bytes data;  // Empty unless the result is Success.
};

// Operation, text length, text. An empty text cannot be framed.
std::optional<Bytes> EncodeFrame(std::uint8_t operation, std::string_view text);

// Operation, text length, data length, text, data.
Bytes EncodeFrameWithData(std::uint8_t operation, std::string_view text, ByteView data);

// Operation, result and, for an operation that returns data, data length and data.
DeviceReply DecodeFrame(ByteView frame);

// Whether a reply can answer a request: it echoes the request's operation. A reply without an operation byte is left
// to DecodeFrame to refuse.
bool IsReplyTo(ByteView reply, ByteView request);

}  // namespace zelmar::utilities::socket_library
