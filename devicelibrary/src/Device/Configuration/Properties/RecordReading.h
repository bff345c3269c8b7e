#pragma once

#include "Device/Command/Response.h"
#include "Device/Configuration/GeometryRecords.h"
#include "Utilities/ByteReader.h"

// For decoders that read a whole record first, and look at the reply's length afterwards.
namespace zelmar::device::configuration {

// `read` gives the width and byte order of a coordinate, as in `ReadPoint(in, &ByteReader::I32Be)`.
template <typename Coordinate>
Point<Coordinate> ReadPoint(utilities::ByteReader& in, Coordinate (utilities::ByteReader::*read)()) {
  return {.x = (in.*read)(), .y = (in.*read)(), .z = (in.*read)()};
}

inline bool WasReadExactly(const utilities::ByteReader& in) { return in.Ok() && in.Remaining() == 0; }

// Fails a response whose reply has the wrong length, where zeros would pass for the device's values.
inline void RejectLength(command::Response& response) {
  response.SetStatus("ErrorInvalidLength");
  response.message = response.status;
}

template <typename Record>
void SetRecordOrReject(command::Response& response, bool rightLength, command::ResponseValueType type,
                       const Record& record) {
  if (rightLength) {
    response.SetRecord(type, record);
  } else {
    RejectLength(response);
  }
}

}  // namespace zelmar::device::configuration
