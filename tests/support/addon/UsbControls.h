#pragma once

#include <napi.h>

#include "support/Usb/FakeUsbDevice.h"

namespace zelmar::test {

// Plugs a device into the test module's USB tree. Returns the text by which `controls.unplug` knows it.
Napi::Value PlugUsbDevice(Napi::Env env, FakeUsbDevice device);

}  // namespace zelmar::test
