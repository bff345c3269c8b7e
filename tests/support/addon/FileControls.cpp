#include <atomic>
#include <cstdint>
#include <memory>

#include "support/Peers/FakeAudioBar.h"
#include "support/Peers/FakeFileStore.h"
#include "support/addon/Control.h"
#include "support/addon/ControlValues.h"
#include "support/addon/UsbControls.h"

namespace zelmar::test {
namespace {

std::atomic<std::uint8_t> refusalStatus = 0;
std::atomic<int> refusalsLeft = 0;

// plugBarWithFiles(): a QORB5 with an empty file store.
const Control PlugBarWithFiles{
    "plugBarWithFiles", [](const Napi::CallbackInfo& info) {
      const auto store = std::make_shared<FakeFileStore>();
      store->OnStep([](const std::string& step, int /*count*/) {
        return step.starts_with("open") && refusalsLeft-- > 0 ? std::optional(refusalStatus.load()) : std::nullopt;
      });
      const auto bar = std::make_shared<FakeAudioBar>();
      bar->Attach(FakeAudioBar::Port::FileTransfer, store);
      return PlugUsbDevice(info.Env(), bar->UsbDevice());
    }};

// refuseFileOpens(status, count): how such a bar answers the next requests to open a file.
const Control RefuseFileOpens{"refuseFileOpens", [](const Napi::CallbackInfo& info) {
                                refusalStatus = ReadByte(info[0]);
                                refusalsLeft = info[1].ToNumber().Int32Value();
                              }};

}  // namespace
}  // namespace zelmar::test
