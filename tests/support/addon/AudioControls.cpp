#include <memory>

#include "Device/Audio/TestClip.h"
#include "Platform/Immortal.h"
#include "addon/JsValues.h"
#include "support/Peers/FakeAudioBar.h"
#include "support/Services/FakeSoundSystem.h"
#include "support/addon/Control.h"
#include "support/addon/ControlValues.h"
#include "support/addon/UsbControls.h"

namespace zelmar::test {
namespace {

FakeSoundSystem& Sound() {
  static const platform::Immortal<FakeSoundSystem> sound;
  return *sound;
}

// playbacks(): {samples, open} of each playback device since the first call.
Napi::Value Playbacks(const Napi::CallbackInfo& info) {
  const Napi::Env env = info.Env();
  return addon::MakeArray(env, Sound().Playbacks(), [env](const PlaybackRecord& record) {
    const Napi::Object playback = Napi::Object::New(env);
    playback.Set("samples", MakeBuffer(env, record.samples));
    playback.Set("open", record.open);
    return playback;
  });
}

// failSound(operation, times): the next calls of an operation of the sound system fail, as FakeSoundSystem::Fail.
void FailSound(const Napi::CallbackInfo& info) {
  Sound().Fail(info[0].ToString(), static_cast<unsigned>(addon::ReadInt32(info[1])));
}

Napi::Value TestClip(const Napi::CallbackInfo& info) { return MakeBuffer(info.Env(), device::audio::TestClip()); }

// plugBarWithoutEndpoint(): a QORB5 on USB, of which the sound system knows nothing.
Napi::Value PlugBarWithoutEndpoint(const Napi::CallbackInfo& info) {
  return PlugUsbDevice(info.Env(), std::make_shared<FakeAudioBar>()->UsbDevice());
}

const Control PlaybacksControl{"playbacks", Playbacks};
const Control FailSoundControl{"failSound", FailSound};
const Control TestClipControl{"testClip", TestClip};
const Control PlugBarControl{"plugBarWithoutEndpoint", PlugBarWithoutEndpoint};

}  // namespace
}  // namespace zelmar::test
