// A firmware load of 32 blocks over USB to a bar that answers at once, against the pauses that it has to make.

#include <chrono>
#include <cstdlib>
#include <memory>

#include "Device/DeviceManager.h"
#include "Platform/Service.h"
#include "support/Benchmark.h"
#include "support/Pattern.h"
#include "support/Peers/FakeAudioBar.h"
#include "support/Peers/FakeFlash.h"
#include "support/SimulatedProduct.h"
#include "support/Usb/FakeUsbTree.h"

int main() {
  using namespace zelmar;
  constexpr int Blocks = 32;
  constexpr std::chrono::milliseconds StatusDelay{20};  // After each block, and after the request to copy.

  platform::InstallSystemServices();
  platform::Service<platform::Usb>::Install(test::FakeUsbService());
  const auto bar = std::make_shared<test::FakeAudioBar>(test::AudioBarModel{.productId = 1});
  bar->Attach(test::FakeAudioBar::Port::FirmwareLoad, std::make_shared<test::FakeFlash>());
  test::FakeUsbTree usb;
  usb.Plug(bar->UsbDevice());
  DeviceManager manager({.usb = true});
  const auto target = test::AwaitOnlyDevice(manager);
  const auto image = utilities::Share(test::Pattern(Blocks << 16));

  const auto time = benchmark::Measure([&] { target->LoadFirmware({.image = image, .resetAfterLoad = false}); });
  benchmark::Report("Delivery of 32 blocks", time, "the sum of its pauses", (Blocks + 1) * StatusDelay);
  return target->GetFirmwareLoadStatus().state == device::firmware::final_state::Complete ? EXIT_SUCCESS : EXIT_FAILURE;
}
