#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "Network/Transport/UvcChannel.h"
#include "Protocol/Channel/Facade.h"
#include "Protocol/Channel/UvcTransfers.h"
#include "Protocol/Packet/CameraPacket.h"

namespace zelmar::protocol::channel {

// A logical channel of a USB camera. A camera has no byte stream, so the facade carries out the camera packets that
// are written to it, and makes up the replies. One thread uses it at a time.
//
//   name             Write                        Read
//   "config"         keeps the request            gets or sets the property that it names
//   "fw-load"        one step of a firmware load  how far the camera is with writing its flash
//   "fw-version"     refused                      major, minor and build, as of ReadInformationRecords
//   "file-transfer"  refused                      null
class Uvc final : public Facade, public UvcTransfers {
 public:
  explicit Uvc(const std::shared_ptr<network::transport::UvcChannel>& camera);

  bool Write(const PacketPtr& packet) override;
  PacketPtr Read() override;

  // There is none for the automatic mode of a control.
  std::optional<ControlRange> GetControlRange(std::uint32_t controlId, bool cameraControlSet, bool autoMode) override;
  bool IsControlSupported(std::uint32_t controlId, bool cameraControlSet) const;

  bool ReadInformationRecords() override;

 private:
  const network::transport::UvcControls& Controls(bool cameraControlSet) const;

  bool WriteFirmwareStep(const camera::Packet& step) const;
  PacketPtr ReadProperty() const;
  PacketPtr ReadUpgradeProgress();

  std::shared_ptr<camera::Packet> request_;
  utilities::Bytes version_;
  std::uint8_t lastUpgradePercent_ = 0;
};

}  // namespace zelmar::protocol::channel
