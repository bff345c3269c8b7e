#include <atomic>
#include <cstdint>
#include <memory>

#include "support/Eventually.h"
#include "support/Peers/FakeAudioBar.h"
#include "support/Peers/FakeFlash.h"
#include "support/addon/Control.h"
#include "support/addon/ControlValues.h"
#include "support/addon/UsbControls.h"

namespace zelmar::test {
namespace {

std::atomic<bool> held = false;

// holdFlash(hold): whether the bars below keep the host waiting at their next command.
const Control HoldFlash{"holdFlash", [](const Napi::CallbackInfo& info) { held = info[0].ToBoolean().Value(); }};

// plugBarWithFlash(productId, endlessCopy): a bar that takes any image, and stays where it is when it is told to reset.
const Control PlugBarWithFlash{"plugBarWithFlash", [](const Napi::CallbackInfo& info) {
                                 const std::uint16_t productId = ReadUsbId(info[0]);
                                 const auto bar = std::make_shared<FakeAudioBar>(AudioBarModel{.productId = productId});
                                 const auto flash = std::make_shared<FakeFlash>();
                                 flash->OnCommand([](FakeFlash::Opcode) { return Eventually([] { return !held; }); });
                                 if (info[1].ToBoolean()) {
                                   flash->Answer(FakeFlash::Copy, {0xFF});
                                 }
                                 bar->Attach(FakeAudioBar::Port::FirmwareLoad, flash);
                                 return PlugUsbDevice(info.Env(), bar->UsbDevice());
                               }};

}  // namespace
}  // namespace zelmar::test
