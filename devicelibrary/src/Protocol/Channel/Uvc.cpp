#include "Protocol/Channel/Uvc.h"

#include <algorithm>
#include <utility>

#include "Protocol/Channel/UvcProperties.h"
#include "Utilities/ByteReader.h"

namespace zelmar::protocol::channel {
namespace {

using utilities::ByteReader;
using utilities::Bytes;

struct InformationRecord {
  std::uint8_t object;
  std::size_t size;
};

constexpr InformationRecord InformationRecords[] = {{42, 45}, {43, 111}, {44, 9}, {45, 213}, {46, 68}, {47, 171}};
constexpr std::uint8_t VersionObject = 43;
constexpr std::size_t VersionOffset = 96;
constexpr std::size_t VersionSize = 3;

enum class UpgradeState : std::uint8_t {
  Started = 0x80,
  Writing = 0x81,
  Busy = 0x82,
  Done = 0x83,
  Resetting = 0x85,
};

struct WriteFlashStatus {
  UpgradeState state{};
  std::uint8_t percent = 0;
};

WriteFlashStatus ParseWriteFlashStatus(ByteReader in) {
  const UpgradeState state{in.Skip(1).U8()};
  const std::uint64_t done = in.Skip(4).U32Le();
  const std::uint64_t whole = in.U32Le();
  const std::uint64_t percent = whole == 0 ? 0 : std::min(done, whole) * 100 / whole;
  return {.state = state, .percent = static_cast<std::uint8_t>(percent)};
}

// The camera resets as soon as it has finished, so the last poll before that has to count as the end. The faster it
// advances, the earlier that poll comes.
ReplyResult JudgeProgress(std::uint8_t percent, std::uint8_t previousPercent) {
  struct Pace {
    int finalPercent;
    std::uint64_t waitMs;
  };
  constexpr Pace Fast{.finalPercent = 93, .waitMs = 200};
  constexpr Pace Slow{.finalPercent = 98, .waitMs = 2000};
  constexpr int FastAdvance = 3;

  const Pace pace = percent - previousPercent >= FastAdvance ? Fast : Slow;
  if (percent >= pace.finalPercent) {
    return {.ok = true, .value = {percent}};
  }
  return {.retry = true, .waitMs = pace.waitMs, .value = {percent}};
}

ReplyResult JudgeUpgrade(const WriteFlashStatus& status, std::uint8_t& lastPercent) {
  switch (status.state) {
    case UpgradeState::Started:
    case UpgradeState::Writing:
    case UpgradeState::Busy: {
      ReplyResult result = JudgeProgress(status.percent, lastPercent);
      if (status.state == UpgradeState::Busy) {
        result.message = "busy";
      }
      lastPercent = result.ok ? 0 : status.percent;
      return result;
    }
    case UpgradeState::Done:
      return {.failed = true,
              .statusName = "Received upgrade state DONE. (which is an error for some reason I don't yet understand)"};
    case UpgradeState::Resetting:
      return {.ok = true,
              .message =
                  "The device is resetting, but it has already started. Previous response needs to have "
                  "alerted the higher ups.",
              .value = {status.percent}};
  }
  return {.failed = true, .statusName = "The device returned an upgrade error status."};
}

template <typename Reply>
PacketPtr WithResult(Reply reply, ReplyResult result) {
  reply.SetResult(std::move(result));
  return std::make_shared<Reply>(std::move(reply));
}

}  // namespace

Uvc::Uvc(const std::shared_ptr<network::transport::UvcChannel>& camera)
    : Facade(camera), UvcTransfers(camera), version_(VersionSize) {}

bool Uvc::Write(const PacketPtr& packet) {
  request_ = std::dynamic_pointer_cast<camera::Packet>(packet);
  switch (GetRole()) {
    case Role::Config:
      return true;
    case Role::FirmwareLoad:
      return request_ != nullptr && WriteFirmwareStep(*request_);
    default:
      return false;
  }
}

PacketPtr Uvc::Read() {
  switch (GetRole()) {
    case Role::Config:
      return ReadProperty();
    case Role::FileTransfer:
      return nullptr;
    case Role::FirmwareVersion:
      return WithResult(camera::Packet(), {.ok = true, .value = version_});
    case Role::FirmwareLoad:
      return ReadUpgradeProgress();
    default:
      throw int{UnservedChannel};
  }
}

std::optional<ControlRange> Uvc::GetControlRange(std::uint32_t controlId, bool cameraControlSet, bool autoMode) {
  if (autoMode) {
    return std::nullopt;
  }
  const auto range = Controls(cameraControlSet).GetRange(controlId);
  if (!range) {
    return std::nullopt;
  }
  return ControlRange{.min = range->minimum, .max = range->maximum, .step = range->step};
}

bool Uvc::IsControlSupported(std::uint32_t controlId, bool cameraControlSet) const {
  return Controls(cameraControlSet).IsSupported(controlId);
}

bool Uvc::ReadInformationRecords() {
  for (const auto& [object, size] : InformationRecords) {
    Bytes record(size);
    if (!ReadData(object, record)) {
      return false;
    }
    if (object == VersionObject) {
      version_ = utilities::ToBytes(ByteReader(record).Skip(VersionOffset).Take(VersionSize));
    }
  }
  return true;
}

const network::transport::UvcControls& Uvc::Controls(bool cameraControlSet) const {
  return cameraControlSet ? Camera().CameraControl() : Camera().VideoProcAmp();
}

bool Uvc::WriteFirmwareStep(const camera::Packet& step) const {
  switch (camera::FirmwareStep{step.function}) {
    case camera::FirmwareStep::FileInfo:
      return step.record != nullptr && AnnounceFile(CameraCommand::StartUpgrade, *step.record);
    case camera::FirmwareStep::Data:
      return step.record != nullptr && WriteDataBlock(*step.record);
    case camera::FirmwareStep::EndOfTransfer:
      return IsStatusOk();
    default:
      return false;
  }
}

// Without a camera's request there is nothing to ask the camera, and no reply.
PacketPtr Uvc::ReadProperty() const {
  return request_ != nullptr ? WithResult(*request_, ServeProperty(*request_, Camera(), *this)) : nullptr;
}

PacketPtr Uvc::ReadUpgradeProgress() {
  const std::optional<Bytes> status = ReadWriteFlashStatus();
  return WithResult(camera::FirmwarePacket(),
                    status ? JudgeUpgrade(ParseWriteFlashStatus(ByteReader(*status)), lastUpgradePercent_)
                           : ReplyResult{.failed = true, .statusName = "Device failed to get write flash status."});
}

}  // namespace zelmar::protocol::channel
