#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "Device/Firmware/LoadResult.h"
#include "Device/Firmware/Operation.h"
#include "Protocol/Channel/Facade.h"
#include "Protocol/Packet/ReplyResult.h"

namespace zelmar::device::firmware {

// Loads over the "fw-load" channel in two halves: the image is delivered to the device's secondary memory, and the
// device then copies it to the primary one. A loader serves one operation, on that operation's thread. A half that
// fails gives the final event.
class BlockLoader {
 public:
  virtual ~BlockLoader() = default;

  LoadResult LoadPackage(const utilities::SharedBytes& payload, bool fullErase);

  // In place of LoadPackage, for an image that has reached the secondary memory as a file.
  void TakeDeliveredImage(std::size_t size);

  // Cannot be canceled.
  LoadResult CommitFirmware(bool resetAfterCommit);

  // Announces the reset and sends it. False, and neither, when the product has none on this channel.
  bool SendReset();

  // Makes the device forget an unfinished delivery.
  virtual void SendCancel() {}

 protected:
  static constexpr unsigned MaxCopyRetries = 100;

  // The operation must have a channel.
  explicit BlockLoader(Operation& operation) : operation_(operation), channel_(*operation.Channel()) {}

  // Gives the package's version, or nothing when it is not one for this product. Sends nothing.
  virtual std::optional<std::string> Prepare(const utilities::SharedBytes& payload) = 0;
  virtual LoadResult LoadBlocks(bool fullErase) = 0;
  virtual LoadResult CopyBlocksToPrimary() = 0;
  virtual void FinishCommit(bool resetAfterCommit) = 0;
  virtual bool HasReset() const { return true; }
  virtual void WriteReset() = 0;

  static LoadResult ResultOf(const protocol::ReplyResult& reply);

  void BeginDelivery(std::size_t imageSize);
  void BeginCopy();
  void AnnounceReset();

  // Asks for the next reply, on a link where one has to, and reads it.
  protocol::PacketPtr ReadReply();

  // Asked after a transfer that failed, or a reply that was no answer or asks to be read again. A device that has left,
  // whether its departure was heard or the channel tells of it now, ends the load with its disconnection; nothing is
  // left to wait for.
  bool HasDeviceLeft();

  // Returns whether that has brought a percent worth publishing.
  bool MoveProgressTo(double progress);
  void PublishCurrentEvent() { operation_.PublishStep(event_); }

  bool IsSimulated() const { return network::transport::IsSimulated(channel_.GetTransportType()); }
  double Progress() const { return progress_; }
  std::size_t ImageSize() const { return imageSize_; }

  Operation& operation_;
  protocol::channel::Facade& channel_;

 private:
  void BeginPhase(std::string state);
  void PublishFailure(const LoadResult& result);

  LoadEvent event_;
  double progress_ = 0;
  std::uint32_t highestPercent_ = 0;  // Of the current phase.
  std::size_t imageSize_ = 0;
  std::string version_;
};

}  // namespace zelmar::device::firmware
