#pragma once

#include <cstddef>

#include "Device/Firmware/BlockLoader.h"
#include "Device/Firmware/Firmware.h"
#include "Device/State/AgentSession.h"
#include "Utilities/DataChunker.h"

namespace zelmar::device::firmware {

// For the audio bars and the hub, whose memory is erased and written in blocks of 64 KiB.
class BarLoader final : public BlockLoader {
 public:
  BarLoader(Operation& operation, const Firmware& firmware, const AgentSession& session);

  void SendCancel() override;

 private:
  std::optional<std::string> Prepare(const utilities::SharedBytes& payload) override;
  LoadResult LoadBlocks(bool fullErase) override;
  LoadResult CopyBlocksToPrimary() override;
  void FinishCommit(bool resetAfterCommit) override;
  bool HasReset() const override;
  void WriteReset() override;

  LoadResult LoadBlock(const utilities::DataChunk& block, bool fullErase);
  LoadResult EraseWithRetry(std::size_t block, bool fullErase);
  LoadResult EraseBlocks(std::size_t first, std::size_t count);
  LoadResult SendData(const utilities::DataChunk& block);
  LoadResult WriteBlock(std::size_t block);
  LoadResult AwaitStatus(const protocol::Packet& request);
  void SendCancelPackets();

  bool TakesCancelRequests() const { return product_ == ProductType::Qorb5 || product_ == ProductType::Qorb9; }
  std::size_t BlockCount() const;

  const ProductType product_;
  const Version runningVersion_;
  const AgentSession& session_;
  utilities::SharedBytes image_;
};

}  // namespace zelmar::device::firmware
