#include "Protocol/Mock/Rules/FirmwareRules.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <utility>

#include "Platform/Clock.h"
#include "Protocol/Mock/MockProduct.h"
#include "Protocol/Mock/NumberText.h"
#include "Protocol/Packet/CameraPacket.h"
#include "Protocol/Packet/FirmwareLoadPacket.h"
#include "Protocol/Packet/FirmwareVersionPacket.h"
#include "Utilities/ByteWriter.h"
#include "Utilities/Substrings.h"

namespace zelmar::protocol::channel {
namespace {

using device::ProductType;
using utilities::Bytes;
namespace load_request = firmware_load::request;
namespace load_status = firmware_load::status;

constexpr std::chrono::milliseconds BlockWriteTime{10};
constexpr unsigned PollsToCopy = 15;
constexpr unsigned PollsToFlashCamera = 500;
constexpr std::uint64_t CameraPollIntervalMs = 10;

// Counts the status polls of all simulated devices together.
std::atomic<unsigned> statusPolls = 1;

bool IsCameraStep(const Packet* request, camera::FirmwareStep step) {
  return dynamic_cast<const camera::FirmwarePacket*>(request) != nullptr &&
         camera::FirmwareStep{request->function} == step;
}

std::uint8_t StatusAfter(std::uint16_t step) {
  switch (step) {
    case load_request::Erase:
    case load_request::CancelStatus:
      return load_status::Ready;
    case load_request::WriteBlock:
      platform::Sleep(BlockWriteTime);
      return load_status::BlockWritten;
    case load_request::Copy:
      return statusPolls++ % PollsToCopy == 0 ? load_status::Copied : load_status::Busy;
    default:
      return load_status::None;
  }
}

ReplyResult CameraLoadStatus() {
  constexpr unsigned PollsPerPercent = PollsToFlashCamera / 100;
  const unsigned poll = statusPolls++;
  if (poll % PollsToFlashCamera == 0) {
    return {.ok = true};
  }
  return {.retry = true,
          .waitMs = CameraPollIntervalMs,
          .value = {static_cast<std::uint8_t>((poll + 1) / PollsPerPercent)}};
}

PacketPtr CameraVersionReply(Bytes version) {
  auto reply = std::make_shared<camera::Packet>();
  reply->SetResult({.ok = true, .status = ReplyResult::SuccessStatus, .value = std::move(version)});
  return reply;
}

PacketPtr VersionReply(const std::string& type, const device::firmware::Version& version) {
  const auto major = static_cast<std::uint8_t>(version.major);
  const auto minor = static_cast<std::uint8_t>(version.minor);
  const auto shortBuild = static_cast<std::uint8_t>(version.build);

  const ProductType product = type.empty() ? ProductType::Qorb7 : ProductNamed(type);
  if (device::IsCamera(product)) {
    return CameraVersionReply(product == ProductType::Visk8 ? Bytes{major, minor, shortBuild} : Bytes{0, 0, 0});
  }
  Bytes report;
  if (product == ProductType::Qorb7) {
    report = {0, major, minor, 0, shortBuild};
  } else if (product != ProductType::Unknown || utilities::Contains(type, "VEXA_")) {
    report = utilities::ByteWriter().U8(major).U8(minor).U32Be(version.build).Take();
  }
  return std::make_shared<firmware_version::Packet>(std::move(report));
}

}  // namespace

void ApplyFirmwareLoadRequest(Mock& mock, const Packet* request, const std::string& versionText) {
  const auto* command = dynamic_cast<const firmware_load::CommandPacket*>(request);
  const bool isReset = command != nullptr && command->argument1 == load_request::Reset;
  if (!isReset && !IsCameraStep(request, camera::FirmwareStep::Reset)) {
    return;
  }
  if (MockAutoClose document(mock, /*save=*/true); document.IsOpen()) {
    mock.SetString({"state", "firmwareVersion"}, versionText);
  }
  mock.Restart();
}

PacketPtr ReplyToFirmwareLoad(const PacketPtr& request) {
  if (const auto* command = dynamic_cast<const firmware_load::CommandPacket*>(request.get())) {
    return std::make_shared<firmware_load::ReplyPacket>(Bytes{StatusAfter(command->argument1)});
  }
  if (!IsCameraStep(request.get(), camera::FirmwareStep::EndOfTransfer)) {
    throw int{UnservedChannel};
  }
  static_cast<camera::Packet&>(*request).SetResult(CameraLoadStatus());
  return request;
}

PacketPtr ReplyWithFirmwareVersion(Mock& mock, MockAutoClose& document) {
  const std::string type = mock.GetString({"type"});

  // The version is the first thing that a new device is asked for, so this is when it gets its value generators.
  if (type != "visk8" && mock.Exists({"dynamicProperties"}) != ValueKind::Object) {
    mock.ResetToDefault({"dynamicProperties"});
    document.SetSave(true);
  }
  const std::string text = mock.GetString({"state", "firmwareVersion"});
  return VersionReply(type, text.empty() ? device::firmware::Version{} : ReadVersion(text));
}

}  // namespace zelmar::protocol::channel
