#include "Device/Firmware/BarLoader.h"

#include <chrono>
#include <memory>
#include <string>

#include "Device/Firmware/PackageHeader.h"
#include "Platform/Clock.h"
#include "Protocol/Packet/FirmwareLoadPacket.h"
#include "Protocol/Packet/ReportIds.h"
#include "Utilities/ByteWriter.h"
#include "Utilities/Exceptions.h"

namespace zelmar::device::firmware {
namespace {

using namespace std::chrono_literals;
using protocol::PacketPtr;
using protocol::ReplyResult;
using protocol::channel::ExchangeLock;
using protocol::firmware_load::CommandPacket;
using utilities::ByteWriter;
using utilities::DataChunk;

constexpr std::size_t BlockSize = 65536;
constexpr std::size_t PacketDataSize = 56;
constexpr std::size_t FirstDeviceBlock = 132;  // Where the secondary memory begins.
constexpr unsigned MaxStatusRetries = 5;

// Before the first look at the status of a write or a copy.
constexpr auto StatusDelay = 20ms;
constexpr auto PauseAfterCancel = 100ms;

constexpr auto Qorb9CopyPollPeriod = 2000ms;
constexpr double Qorb9CopyStartPercent = 60;

enum class Opcode : std::uint8_t { Erase = 0, WriteBlock = 1, Copy = 2, Reset = 3, Cancel = 4, CancelStatus = 5 };

PacketPtr MakeCommand(Opcode opcode, std::size_t deviceBlock = 0, std::size_t count = 0) {
  constexpr std::uint8_t CommandKind = 1;
  ByteWriter out;
  out.U8(CommandKind).U16Le(static_cast<std::uint16_t>(opcode));
  out.U16Le(static_cast<std::uint16_t>(deviceBlock)).U16Le(static_cast<std::uint16_t>(count));
  if (opcode == Opcode::Cancel || opcode == Opcode::CancelStatus) {
    out.Zeros(1);
  }
  return std::make_shared<CommandPacket>(out.Take());
}

PacketPtr MakeDataPacket(const DataChunk& packet) {
  ByteWriter out;
  out.Zeros(3).U16Le(static_cast<std::uint16_t>(packet.index)).U16Le(static_cast<std::uint16_t>(packet.data->size()));
  return std::make_shared<CommandPacket>(out.Append(*packet.data).Take());
}

// How a product's progress is shared out, in percent.
struct ProgressRule {
  double delivery;
  double perCopyReply;
};

ProgressRule ProgressRuleOf(ProductType product) {
  switch (product) {
    case ProductType::Qorb5:
      return {99.9, 1.0 / 6000};
    case ProductType::Qorb7:
      return {40, 2.0 / 3};
    case ProductType::Qorb9:
      return {80, 2.0 / 3};
    default:
      return {80, 1.0 / 3};
  }
}

// Some devices leave the report id where the status should be, so the end of their copy cannot be seen.
bool HidesStatus(const PacketPtr& reply) {
  const auto* packet = dynamic_cast<const protocol::firmware_load::ReplyPacket*>(reply.get());
  return packet != nullptr && packet->status == protocol::FirmwareLoadReports.read;
}

}  // namespace

BarLoader::BarLoader(Operation& operation, const Firmware& firmware, const AgentSession& session)
    : BlockLoader(operation), product_(firmware.productType), runningVersion_(firmware.version), session_(session) {}

void BarLoader::SendCancel() {
  if (TakesCancelRequests()) {
    const ExchangeLock lock(channel_);
    SendCancelPackets();
  } else if (product_ == ProductType::Qorb7) {
    SendReset();
  }
}

std::optional<std::string> BarLoader::Prepare(const utilities::SharedBytes& payload) {
  image_ = payload;
  return IsPackageRecognized(product_, *payload) ? GetPackageVersion(*payload) : std::nullopt;
}

LoadResult BarLoader::LoadBlocks(bool fullErase) {
  BeginDelivery(image_->size());
  const double step = ProgressRuleOf(product_).delivery / static_cast<double>(BlockCount());

  const ExchangeLock lock(channel_);
  utilities::DataChunker blocks(image_, image_->size(), BlockSize);
  do {
    blocks.Next();
    if (LoadResult result = LoadBlock(blocks.Current(), fullErase); !result.ok) {
      return result;
    }
    if (MoveProgressTo(Progress() + step)) {
      PublishCurrentEvent();
    }
  } while (!blocks.Current().last);
  return {.ok = true};
}

LoadResult BarLoader::LoadBlock(const DataChunk& block, bool fullErase) {
  if (operation_.IsCanceled()) {
    return {.message = CanceledMessage};
  }
  if (operation_.IsDisconnected()) {
    return {.message = DisconnectedMessage};
  }
  if (block.index == 0 || product_ == ProductType::Qorb7) {
    if (LoadResult erased = EraseWithRetry(block.index, fullErase); !erased.ok) {
      return erased;
    }
  }
  if (LoadResult sent = SendData(block); !sent.ok) {
    return sent;
  }
  LoadResult written = WriteBlock(block.index);
  if (!written.ok) {
    written.message.insert(0, "Failed to write block " + std::to_string(block.index) + ". ");
  }
  return written;
}

LoadResult BarLoader::EraseWithRetry(std::size_t block, bool fullErase) {
  const std::size_t count = product_ == ProductType::Qorb5 && !fullErase ? 0 : BlockCount();
  LoadResult result = EraseBlocks(block, count);
  // The device may still be in an earlier load; one that has left can be told nothing.
  if (!result.ok && TakesCancelRequests() && !HasDeviceLeft()) {
    SendCancelPackets();
    platform::Sleep(PauseAfterCancel);
    result = EraseBlocks(block, BlockCount());
  }
  if (!result.ok) {
    result.message.insert(0, "Failed to erase block " + std::to_string(count) + ". ");
  }
  return result;
}

LoadResult BarLoader::EraseBlocks(std::size_t first, std::size_t count) {
  const PacketPtr request = MakeCommand(Opcode::Erase, FirstDeviceBlock + first, count);
  if (!channel_.Write(request)) {
    return {.message = "Failed to write erase block packet to channel.", .channelFailure = true};
  }
  return AwaitStatus(*request);
}

LoadResult BarLoader::SendData(const DataChunk& block) {
  utilities::DataChunker packets(block, PacketDataSize);
  do {
    packets.Next();
    if (!channel_.Write(MakeDataPacket(packets.Current()))) {
      return {.message = "The data channel rejected packet write on block " + std::to_string(block.index) +
                         " at packet " + std::to_string(packets.Current().index) + ".",
              .channelFailure = true};
    }
  } while (!packets.Current().last);
  return {.ok = true};
}

LoadResult BarLoader::WriteBlock(std::size_t block) {
  const PacketPtr request = MakeCommand(Opcode::WriteBlock, FirstDeviceBlock + block);
  if (!channel_.Write(request)) {
    return {.message = "Failed to write erase block packet to the channel.", .channelFailure = true};
  }
  platform::Sleep(StatusDelay);
  return AwaitStatus(*request);
}

// A device that keeps answering with some other status passes; only one that has none fails.
LoadResult BarLoader::AwaitStatus(const protocol::Packet& request) {
  ReplyResult reply = request.ParseReply(ReadReply());
  for (unsigned retries = 0;; ++retries) {
    if ((reply.retry || !reply.ok) && HasDeviceLeft()) {
      return {.message = DisconnectedMessage};
    }
    if (!reply.retry || retries == MaxStatusRetries) {
      return ResultOf(reply);
    }
    // Cut short only by the final event: the operation is over, and there is nothing to read again for.
    if (!operation_.Pause(std::chrono::milliseconds(reply.waitMs))) {
      return {.message = operation_.IsDisconnected() ? DisconnectedMessage : CanceledMessage};
    }
    reply = request.ParseReply(ReadReply());
  }
}

void BarLoader::SendCancelPackets() {
  if (channel_.Write(MakeCommand(Opcode::Cancel)) && channel_.Write(MakeCommand(Opcode::CancelStatus))) {
    channel_.Read();
  }
}

LoadResult BarLoader::CopyBlocksToPrimary() {
  if (product_ == ProductType::Qorb9) {
    MoveProgressTo(Qorb9CopyStartPercent);
  }
  BeginCopy();

  const ExchangeLock lock(channel_);
  const PacketPtr request = MakeCommand(Opcode::Copy, 0, BlockCount());
  if (!channel_.Write(request)) {
    HasDeviceLeft();  // So that a device that has gone is reported as such, not as a failed commit.
    return {.message = "Failed to write copy memory packet to the channel.", .channelFailure = true};
  }
  platform::Sleep(StatusDelay);

  // A device that is there is waited out, however the load was asked to stop; one that has left cannot answer.
  for (unsigned attempt = 0;; ++attempt) {
    const PacketPtr packet = ReadReply();
    ReplyResult reply = request->ParseReply(packet);
    const bool retry = reply.retry && attempt < MaxCopyRetries && !HasDeviceLeft() &&
                       operation_.Pause(product_ == ProductType::Qorb9 ? Qorb9CopyPollPeriod
                                                                       : std::chrono::milliseconds(reply.waitMs));
    if (MoveProgressTo(Progress() + ProgressRuleOf(product_).perCopyReply)) {
      PublishCurrentEvent();
    }
    if (!retry) {
      reply.ok = reply.ok && (!reply.retry || HidesStatus(packet));
      return ResultOf(reply);
    }
  }
}

void BarLoader::FinishCommit(bool resetAfterCommit) {
  if (resetAfterCommit) {
    SendReset();
  }
}

bool BarLoader::HasReset() const { return product_ != ProductType::VexaHub || IsSimulated(); }

// The device may be gone before it has acknowledged, so the outcome says nothing.
void BarLoader::WriteReset() {
  constexpr Version FirstWithResetProperty{1, 2, 0};
  constexpr int SoftReset = 0;

  if (product_ == ProductType::Qorb9 && runningVersion_ >= FirstWithResetProperty && !IsSimulated()) {
    session_.Request("devadmin_reset", {SoftReset});
    return;
  }
  const ExchangeLock lock(channel_);
  utilities::RunGuarded([this] { channel_.Write(MakeCommand(Opcode::Reset)); });
}

std::size_t BarLoader::BlockCount() const { return (ImageSize() + BlockSize - 1) / BlockSize; }

}  // namespace zelmar::device::firmware
