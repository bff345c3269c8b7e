#include "Utilities/SocketLibrary/RequestFrame.h"

#include "Utilities/ByteReader.h"
#include "Utilities/ByteWriter.h"

namespace zelmar::utilities::socket_library {
namespace {

constexpr std::uint8_t OperationMask = 0x7F;

// Operations come in ranges. Queries return data, and changes only a result. The ends themselves are no operations.
constexpr int EndOfQueries = 32;
constexpr int EndOfChanges = 64;
constexpr int EndOfFurtherQueries = 80;
constexpr int EndOfFurtherChanges = 96;

bool IsValid(int operation) {
  return operation != EndOfQueries && operation != EndOfChanges && operation != EndOfFurtherQueries &&
         operation != EndOfFurtherChanges;
}

bool ReturnsData(int operation) {
  return operation < EndOfQueries || (operation > EndOfChanges && operation < EndOfFurtherQueries);
}

std::uint32_t LengthOf(ByteView bytes) { return static_cast<std::uint32_t>(bytes.size()); }

}  // namespace

std::optional<Bytes> EncodeFrame(std::uint8_t operation, std::string_view text) {
  if (text.empty()) {
    return std::nullopt;
  }
  return ByteWriter().U8(operation).U32Be(LengthOf(AsBytes(text))).Append(text).Take();
}

Bytes EncodeFrameWithData(std::uint8_t operation, std::string_view text, ByteView data) {
  return ByteWriter()
      .U8(operation)
      .U32Be(LengthOf(AsBytes(text)))
      .U32Be(LengthOf(data))
      .Append(text)
      .Append(data)
      .Take();
}

DeviceReply DecodeFrame(ByteView frame) {
  ByteReader in(frame);
  const int operation = in.U8() & OperationMask;
  if (!IsValid(operation)) {
    return {.result = ResultCode::InvalidOp};
  }
  DeviceReply reply{.result = ResultCode{in.U8()}};
  if (reply.result == ResultCode::Success && ReturnsData(operation)) {
    reply.data = ToBytes(in.Take(in.U32Be()));
  }
  return in.Ok() ? reply : DeviceReply{.result = ResultCode::InvalidReplyBuf};
}

bool IsReplyTo(ByteView reply, ByteView request) {
  ByteReader replied(reply);
  const int operation = replied.U8() & OperationMask;
  return !replied.Ok() || operation == (ByteReader(request).U8() & OperationMask);
}

}  // namespace zelmar::utilities::socket_library
