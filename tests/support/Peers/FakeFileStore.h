#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/Usb/FakeUsbDevice.h"

namespace zelmar::test {

// The device's end of classic file transfer. A file that is written replaces the stored one when it is closed. Safe to
// use from any thread.
//
//   bar->Attach(FakeAudioBar::Port::FileTransfer, files);
class FakeFileStore final : public UsbResponder {
 public:
  // The steps are "open-write", "open-read", "block", "close", "delete", "cancel" and "transfer-status". `count` is 1
  // for the first of its kind. A status that the hook gives is the answer, and the step then has no effect, except that
  // 255 (not ready) still accepts a block. No lock is held.
  using Hook = std::function<std::optional<std::uint8_t>(const std::string& step, int count)>;

  void OnStep(Hook hook);

  void Put(std::uint16_t fileId, utilities::Bytes contents);
  std::optional<utilities::Bytes> Get(std::uint16_t fileId) const;

  std::vector<std::string> Steps() const;

  bool Receive(const utilities::Bytes& report) override;
  std::optional<utilities::Bytes> Send(std::uint8_t reportId) override;

 private:
  void RunStep(const std::string& step, std::uint16_t fileId);
  std::uint8_t Perform(const std::string& step, std::uint16_t fileId);
  void QueueContents(std::uint16_t fileId);
  void AcceptBlock();

  mutable std::mutex mutex_;  // Guards everything below.
  Hook hook_;
  std::map<std::uint16_t, utilities::Bytes> files_;
  std::vector<std::string> steps_;
  std::uint8_t status_ = 0;                  // Of the latest step.
  std::optional<utilities::Bytes> answer_;   // To the latest question. It goes before any data.
  std::deque<utilities::Bytes> outgoing_;    // The data replies of the file open for reading.
  std::optional<utilities::Bytes> written_;  // The accepted blocks of the file open for writing.
  utilities::Bytes block_;
};

}  // namespace zelmar::test
