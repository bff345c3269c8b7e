#include "Device/Firmware/CameraLoader.h"

#include <chrono>
#include <memory>
#include <utility>

#include "Device/Firmware/PackageHeader.h"
#include "Platform/Clock.h"
#include "Protocol/Channel/Uvc.h"
#include "Protocol/Packet/CameraPacket.h"
#include "Utilities/ByteWriter.h"
#include "Utilities/DataChunker.h"

namespace zelmar::device::firmware {
namespace {

using namespace std::chrono_literals;
using protocol::ReplyResult;
using protocol::camera::FirmwareStep;
using protocol::channel::ExchangeLock;
using protocol::channel::Uvc;

constexpr std::size_t SimulatedPacketSize = 3072;
constexpr unsigned DeliveryShare = 30;
constexpr unsigned SimulatedFlashEnd = 80;

constexpr auto PauseAfterImage = 1s;
constexpr auto StatusDelay = 20ms;  // Before the first look at the flash.

// A simulated camera answers at once, so these pace its progress.
constexpr auto SimulatedDeliveryStepTime = 1s;
constexpr auto SimulatedFlashStepTime = 100ms;

protocol::PacketPtr MakePacket(FirmwareStep step, utilities::SharedBytes record = nullptr) {
  return std::make_shared<protocol::camera::FirmwarePacket>(0, static_cast<std::uint8_t>(step), std::move(record));
}

protocol::PacketPtr MakeDataPacket(std::size_t offset, std::size_t imageSize, utilities::ByteView data) {
  constexpr std::uint8_t ImageBlock = 1;
  utilities::ByteWriter out;
  out.U8(ImageBlock).U32Le(static_cast<std::uint32_t>(offset)).U32Le(static_cast<std::uint32_t>(imageSize));
  out.U32Le(static_cast<std::uint32_t>(data.size())).Append(data);
  return MakePacket(FirmwareStep::Data, utilities::Share(out.Take()));
}

// The flash stands for half of the load, in whole percents.
constexpr unsigned OverallPercent(std::uint8_t flashed) { return DeliveryShare + 1 + flashed / 2U; }

// Null for a simulated camera.
Uvc* AsRealCamera(protocol::channel::Facade& channel) { return dynamic_cast<Uvc*>(&channel); }

}  // namespace

std::optional<std::string> CameraLoader::Prepare(const utilities::SharedBytes& payload) {
  std::optional<CameraPackage> package = UnpackCameraPackage(payload);
  if (!package) {
    return std::nullopt;
  }
  package_ = std::move(*package);
  return GetPackageVersion(*package_.image);
}

LoadResult CameraLoader::LoadBlocks(bool /*fullErase*/) {
  if (operation_.BeginCriticalSection()) {
    operation_.Fail(CanceledMessage);
    return {.message = CanceledMessage};
  }
  if (Uvc* camera = AsRealCamera(channel_)) {
    camera->WriteConfigArchive(package_.configArchive);
  }
  BeginDelivery(package_.image->size());
  if (LoadResult sent = SendImage(); !sent.ok) {
    return sent;
  }
  if (!operation_.Pause(PauseAfterImage) || HasDeviceLeft()) {
    return {.message = DisconnectedMessage};
  }

  const ExchangeLock lock(channel_);
  if (!channel_.Write(MakePacket(FirmwareStep::EndOfTransfer))) {
    return {.message = "Error transferring file to device.  blocks written to secondary memory.",
            .channelFailure = true};
  }
  return {.ok = true};
}

LoadResult CameraLoader::SendImage() {
  const Uvc* camera = AsRealCamera(channel_);
  const std::size_t packetSize = camera != nullptr ? camera->GetDataChunkSize() : SimulatedPacketSize;

  const ExchangeLock lock(channel_);
  const auto fileInfo = protocol::channel::MakeFileDescriptor(package_.imageName, *package_.image);
  if (!fileInfo || !channel_.Write(MakePacket(FirmwareStep::FileInfo, utilities::Share(*fileInfo)))) {
    return {.message = "Failed to send file info to device: Channel rejected the packet write command.",
            .channelFailure = true};
  }
  const double step = static_cast<double>(packetSize * DeliveryShare) / static_cast<double>(ImageSize());
  utilities::DataChunker packets(package_.image, ImageSize(), packetSize);
  do {
    packets.Next();
    const utilities::DataChunk& packet = packets.Current();
    if (!channel_.Write(MakeDataPacket(packet.index * packetSize, ImageSize(), *packet.data))) {
      if (HasDeviceLeft()) {
        return {.message = DisconnectedMessage};
      }
      return {.message = "The channel refused the packet write.", .channelFailure = true};
    }
    if (MoveProgressTo(Progress() + step)) {
      // A simulated camera takes every packet, even once it has gone.
      if (camera == nullptr && (!operation_.Pause(SimulatedDeliveryStepTime) || HasDeviceLeft())) {
        return {.message = DisconnectedMessage};
      }
      PublishCurrentEvent();
    }
  } while (!packets.Current().last);
  return {.ok = true};
}

LoadResult CameraLoader::CopyBlocksToPrimary() {
  BeginCopy();
  const ExchangeLock lock(channel_);
  platform::Sleep(StatusDelay);

  for (unsigned attempt = 0;; ++attempt) {
    const ReplyResult status = ReadFlashStatus(attempt);
    const bool retry = status.retry && attempt < MaxCopyRetries && !HasDeviceLeft() &&
                       operation_.Pause(std::chrono::milliseconds(status.waitMs));
    if (!status.value.empty() && MoveProgressTo(OverallPercent(status.value.front()))) {
      PublishCurrentEvent();
    }
    if (!retry) {
      return ResultOf(status);
    }
  }
}

// The value is the percentage flashed. A simulated camera gains one at each look, whatever it says.
ReplyResult CameraLoader::ReadFlashStatus(unsigned attempt) {
  const auto reply = std::dynamic_pointer_cast<protocol::camera::Packet>(ReadReply());
  if (reply == nullptr) {
    return {.failed = true};
  }
  if (AsRealCamera(channel_) != nullptr) {
    return reply->result;
  }
  platform::Sleep(SimulatedFlashStepTime);
  return {.ok = true,
          .retry = Progress() < SimulatedFlashEnd,
          .waitMs = reply->result.waitMs,
          .value = {static_cast<std::uint8_t>(attempt)}};
}

void CameraLoader::FinishCommit(bool /*resetAfterCommit*/) {
  if (IsSimulated()) {
    MoveProgressTo(SimulatedFlashEnd);
    SendReset();
  } else {
    AnnounceReset();
  }
}

void CameraLoader::WriteReset() {
  const ExchangeLock lock(channel_);
  if (Uvc* camera = AsRealCamera(channel_)) {
    camera->SendResetCommand();
  } else {
    channel_.Write(MakePacket(FirmwareStep::Reset));
  }
}

}  // namespace zelmar::device::firmware
