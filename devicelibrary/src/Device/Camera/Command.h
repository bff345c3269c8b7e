#pragma once

#include "Device/Camera/Property.h"
#include "Device/Command/Command.h"
#include "Utilities/Bytes.h"

namespace zelmar::device::camera {

// One get or set of a camera property: a set when the caller gave values, of which only the first counts.
// Making one may ask a real camera about the property's control.
class Command final : public command::Command {
 public:
  Command(const Property& property, command::CommandArgs args);

  // One write and one read. Sending again is left to the agent.
  command::ResponsePtr Execute() override;

  void DecodeResponse(command::Response& response) override;

 private:
  bool HasStandardControl() const;
  void CheckSupported() const;
  void QueryRange();

  void Encode(int value);
  void SetTrackingValue(std::size_t index, int value);

  command::ResponsePtr Exchange();
  void DecodeInteger(command::Response& response) const;

  const Property& property_;
  utilities::SharedBytes serialRecord_;  // Filled by a real camera. Null for every property but the serial number.
};

}  // namespace zelmar::device::camera
