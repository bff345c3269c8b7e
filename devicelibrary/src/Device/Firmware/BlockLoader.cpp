#include "Device/Firmware/BlockLoader.h"

#include <algorithm>
#include <utility>

#include "Device/Firmware/PackageHeader.h"
#include "Platform/Clock.h"
#include "Utilities/Substrings.h"

namespace zelmar::device::firmware {

LoadResult BlockLoader::LoadPackage(const utilities::SharedBytes& payload, bool fullErase) {
  const std::optional<std::string> version = Prepare(payload);
  if (!version) {
    operation_.Fail(UnrecognizedPackageMessage);
    return {.message = "firmware payload is corrupt"};
  }
  version_ = *version;

  LoadResult result = LoadBlocks(fullErase);
  if (!result.ok) {
    PublishFailure(result);
    if (!result.channelFailure && !operation_.IsDisconnected()) {
      SendCancel();
    }
  }
  return result;
}

void BlockLoader::TakeDeliveredImage(std::size_t size) {
  constexpr std::uint32_t DeliveredPercent = 80;
  imageSize_ = size;
  event_.percent = DeliveredPercent;
}

LoadResult BlockLoader::CommitFirmware(bool resetAfterCommit) {
  operation_.BeginCriticalSection();
  LoadResult result = CopyBlocksToPrimary();
  if (result.ok && !operation_.IsDisconnected()) {
    channel_.SetVersionText(version_);
    FinishCommit(resetAfterCommit);
    return result;
  }
  result.ok = false;
  result.message.insert(0,
                        "FIRMWARE UPDATE FAILED IN CRITICAL SECTION. DO NOT UNPLUG YOUR DEVICE. REATTEMPT THE UPDATE. "
                        "IF THIS FAILURE OCCURS ON SUCCESSIVE UPDATES CONTACT SUPPORT. ");
  PublishFailure({.message = result.message});
  return result;
}

bool BlockLoader::SendReset() {
  if (!HasReset()) {
    return false;
  }
  AnnounceReset();
  platform::Sleep(PauseBeforeReset);
  WriteReset();
  return true;
}

LoadResult BlockLoader::ResultOf(const protocol::ReplyResult& reply) {
  return {.ok = reply.ok, .channelFailure = utilities::Contains(reply.message, "channel")};
}

void BlockLoader::BeginDelivery(std::size_t imageSize) {
  imageSize_ = imageSize;
  BeginPhase("starting");
  BeginPhase("loading blocks");
}

void BlockLoader::BeginCopy() { BeginPhase("copying blocks to primary memory"); }

void BlockLoader::AnnounceReset() {
  event_.code = ResettingCode;
  BeginPhase("resetting");
}

protocol::PacketPtr BlockLoader::ReadReply() {
  channel_.RequestRead();
  return channel_.Read();
}

bool BlockLoader::HasDeviceLeft() {
  if (!operation_.IsDisconnected() && channel_.IsDeviceGone()) {
    operation_.MarkDisconnected();
  }
  return operation_.IsDisconnected();
}

bool BlockLoader::MoveProgressTo(double progress) {
  progress_ = progress;
  event_.percent = static_cast<std::uint32_t>(std::min<double>(progress, MaxRunningPercent));
  if (event_.percent <= highestPercent_ || operation_.IsCanceled()) {
    return false;
  }
  highestPercent_ = event_.percent;
  return true;
}

void BlockLoader::BeginPhase(std::string state) {
  event_.state = std::move(state);
  highestPercent_ = event_.percent;
  PublishCurrentEvent();
}

void BlockLoader::PublishFailure(const LoadResult& result) {
  event_.state = final_state::Failure;
  event_.message = result.message;
  event_.flag = result.channelFailure;
  operation_.Conclude(event_);
}

}  // namespace zelmar::device::firmware
