#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/Usb/FakeUsbDevice.h"

namespace zelmar::test {

// A bar's firmware memory, behind the firmware-load reports. It refuses a data request that is out of turn or
// malformed. Safe to use from any thread.
//
//   bar->Attach(FakeAudioBar::Port::FirmwareLoad, flash);
class FakeFlash final : public UsbResponder {
 public:
  enum Opcode : std::uint8_t { Erase, WriteBlock, Copy, Reset, Cancel, CancelStatus };

  // Runs before each command is acknowledged, with no lock held. False fails the transfer.
  using Hook = std::function<bool(Opcode)>;

  void OnCommand(Hook hook);

  // Gives this status report after every such command, in place of success. An empty one fails the read.
  void Answer(Opcode opcode, utilities::Bytes report);

  // The seven bytes of each command in hexadecimal, and "data N" for each run of N data requests.
  std::vector<std::string> Requests() const;

  // The blocks written, in the order of their numbers.
  utilities::Bytes Contents() const;

  int StatusReads() const;

  bool Receive(const utilities::Bytes& report) override;
  std::optional<utilities::Bytes> Send(std::uint8_t reportId) override;

 private:
  bool ReceiveData(const utilities::Bytes& report);
  Hook Perform(const utilities::Bytes& report);

  mutable std::mutex mutex_;  // Guards everything below.
  Hook hook_;
  std::map<Opcode, utilities::Bytes> answers_ = {{Erase, {1}}, {WriteBlock, {2}}, {Copy, {3}}, {CancelStatus, {1}}};
  std::vector<std::string> requests_;
  std::map<unsigned, utilities::Bytes> blocks_;
  utilities::Bytes buffer_;
  unsigned packets_ = 0;  // In the buffer.
  Opcode lastCommand_ = Reset;
  int statusReads_ = 0;
};

}  // namespace zelmar::test
