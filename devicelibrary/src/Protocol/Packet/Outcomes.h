#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "Protocol/Packet/ReplyResult.h"

// What the reply checks of several families have in common.
namespace zelmar::protocol {

inline constexpr char BadParseTarget[] = "ErrorBadParseTarget";
inline constexpr char WrongFamilyMessage[] = "The reply is missing or belongs to another protocol.";
inline constexpr char ShortReplyMessage[] = "The device returned an incomplete reply.";
inline constexpr char TimedOutMessage[] = "The device response timed out or returned a void buffer.";

// The status of a failure for which the device gave no code, in the UCP and VEXA audio families.
inline constexpr std::uint8_t NoDeviceStatus = 0xFF;

inline ReplyResult Succeeded(ReplyProtocol protocol, std::string statusName = {}) {
  return {.protocol = protocol, .ok = true, .status = ReplyResult::SuccessStatus, .statusName = std::move(statusName)};
}

inline ReplyResult Failed(ReplyProtocol protocol, std::string statusName = {}, std::string message = {}) {
  return {.protocol = protocol, .failed = true, .statusName = std::move(statusName), .message = std::move(message)};
}

inline ReplyResult WithStatus(ReplyResult result, std::uint8_t status) {
  result.status = status;
  return result;
}

inline ReplyResult WithRetry(ReplyResult result, std::uint64_t waitMs = 0) {
  result.retry = true;
  result.waitMs = waitMs;
  return result;
}

// A HID read that fails leaves its buffer as it was: the report id, then zeros.
inline bool IsFailedHidRead(utilities::ByteView report, std::uint8_t reportId) {
  constexpr std::size_t ReportSize = 64;
  return report.size() == ReportSize && report.front() == reportId && utilities::AllZero(report.subspan(1));
}

}  // namespace zelmar::protocol
