#pragma once

#include <cstddef>
#include <future>
#include <string>
#include <vector>

#include "Device/Device.h"
#include "support/EventRecorder.h"

namespace zelmar::test {

inline constexpr char DeliveredText[] =
    "100 complete: Firmware payload delivered successfully. Restart the device in order to boot from the new image.";
inline constexpr char AbandonedText[] = "100 abandoned: Firmware update canceled before reset completed.";
inline constexpr char DisconnectedText[] = "100 failure: Device was disconnected during firmware load.";
inline constexpr char UnrecognizedText[] = "100 failure: The provided binary file was not recognized.";
// After the percent at which the copy failed.
inline const std::string CriticalFailure =
    " failure: FIRMWARE UPDATE FAILED IN CRITICAL SECTION. DO NOT UNPLUG YOUR DEVICE. REATTEMPT THE UPDATE. IF THIS "
    "FAILURE OCCURS ON SUCCESSIVE UPDATES CONTACT SUPPORT. ";

// A package of version 4.5.6 that every bar and hub takes. No two of its packets or blocks are alike.
utilities::Bytes MakePackage(std::size_t size = 300);

// "percent state", and ": message" if there is one.
std::string Describe(const device::firmware::LoadEvent& event);

// A load on a thread of its own. It is canceled if the test ends first.
class RunningLoad {
 public:
  struct Options {
    bool reset = true;
    bool fullErase = true;
  };

  RunningLoad(Device& device, const utilities::Bytes& image, Options options);
  ~RunningLoad();

  [[nodiscard]] bool Reaches(const std::string& state) const;

  // Both wait until the load has returned. The outcome is its one final event.
  std::vector<std::string> Events() const;
  std::string Outcome() const;

 private:
  void AwaitEnd() const;

  Device& device_;
  EventRecorder<device::firmware::LoadEvent> events_;
  std::future<void> end_;
};

}  // namespace zelmar::test
