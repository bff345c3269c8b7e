#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Utilities/Bytes.h"
#include "support/Usb/FakeUsbDevice.h"

namespace zelmar::test {

struct FakeCameraOptions {
  std::uint16_t vendorId = 0x4C87;  // A camera of another vendor has no extension units.
  std::uint16_t productId = 0x0011;
  std::string serial = "CAM123";  // On the bus, and in its data object.
  std::uint32_t blockSize = 512;  // Header included.
};

// A USB camera with every standard control, and with our four extension units if it is one of ours. It starts with
// firmware 10.1.2 and no credentials. Safe to use from any thread.
//
//   const auto camera = std::make_shared<FakeCamera>();
//   usb.Plug(camera->UsbDevice());
//
// Each request has a text, by which it is recorded and can be made to fail:
//
//   "cc3 range", "cc3?", "cc3=40/2"   camera control 3: its range, a get, a set of value and flags ("vp3" likewise)
//   "25.5?8", "16.17=01"              unit and selector: a get of 8 bytes, a set (its first 13 bytes)
class FakeCamera : public std::enable_shared_from_this<FakeCamera> {
 public:
  // What a standard control is until it is changed.
  static constexpr platform::VideoControlRange DefaultRange{-20000, 20000, 1, 7, 3};
  static constexpr platform::VideoControlValue DefaultValue{7, 2};

  // A file, or with command 32 a firmware image, as far as it has arrived.
  struct File {
    std::uint8_t command = 0;
    utilities::Bytes descriptor{};
    utilities::Bytes data{};
  };

  struct WriteFlashStatus {
    std::uint8_t state = 0x81;
    std::uint32_t done = 100;
    std::uint32_t whole = 100;
  };

  explicit FakeCamera(FakeCameraOptions options = {});

  FakeUsbDevice UsbDevice();

  // A standard control is named as in a request, such as "cc3".
  void SetControl(const std::string& control, platform::VideoControlValue value,
                  platform::VideoControlRange range = DefaultRange);
  void RemoveControl(const std::string& control);

  // A control of a unit takes and gives exactly as many bytes as it holds. 23.4 is the status of every command and
  // block.
  void SetUnit(std::uint8_t unit, std::uint8_t selector, utilities::Bytes value);

  void SetObject(std::uint8_t number, utilities::Bytes data);
  void SetVersion(std::uint8_t major, std::uint8_t minor, std::uint8_t build);

  // Answers for the next reads; the last one is repeated. Blocks are padded, and replace those of any data object.
  void ScriptBlocks(const std::vector<utilities::Bytes>& blocks);
  void ScriptWriteFlash(const std::vector<WriteFlashStatus>& statuses);

  // Refuses every request whose text begins so.
  void Fail(std::string start);

  // Runs after each request, with no lock held, so it may unplug the camera.
  void OnRequest(std::function<void(const std::string& request)> observer);

  // The requests since the last call.
  std::vector<std::string> TakeRequests();

  std::vector<File> Files() const;

 private:
  class Controls;
  class Unit;

  struct Control {
    platform::VideoControlValue value = DefaultValue;
    platform::VideoControlRange range = DefaultRange;
  };

  // Records the request and, unless it is to fail, runs `action` under the lock. Returns whether it succeeded.
  bool Serve(const std::string& request, const std::function<bool()>& action);

  // The lock is held.
  std::optional<utilities::Bytes> ReadUnit(std::uint8_t unit, std::uint8_t selector);
  bool WriteUnit(std::uint8_t unit, std::uint8_t selector, utilities::ByteView data);
  void ReceiveCommand(std::uint8_t command);
  bool ReceiveBlock(utilities::ByteView block);
  void QueueObject(const utilities::Bytes& object);

  const FakeCameraOptions options_;

  mutable std::mutex mutex_;  // Guards all that follows.
  std::map<std::string, std::optional<Control>> controls_;
  std::map<std::pair<std::uint8_t, std::uint8_t>, utilities::Bytes> units_;
  std::map<std::uint8_t, utilities::Bytes> objects_;
  std::deque<utilities::Bytes> blocks_;
  bool blocksScripted_ = false;
  std::deque<WriteFlashStatus> writeFlash_{WriteFlashStatus{}};
  std::vector<File> files_;
  std::vector<std::string> failures_;
  std::vector<std::string> requests_;
  std::function<void(const std::string&)> observer_;
};

}  // namespace zelmar::test
