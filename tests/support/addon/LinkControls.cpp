/*
 * Turns one JavaScript object into a whole LinkSettings and hands it over in a single step, so a
 * value of the wrong kind stops the call before any setting has changed.
 */
#include <cstdint>
#include <utility>

#include "support/TestLinkSettings.h"
#include "support/addon/Control.h"

namespace zelmar::test {
namespace {

// setLinkSettings({deviceAddresses, eventBindHost, port?}), before `initialize`.
const Control SetLink{"setLinkSettings", [](const Napi::CallbackInfo& info) {
                        const auto given = info[0].As<Napi::Object>();
                        platform::LinkSettings settings;
                        const auto addresses = given.Get("deviceAddresses").As<Napi::Array>();
                        for (std::uint32_t i = 0; i < addresses.Length(); ++i) {
                          settings.deviceAddresses.push_back(addresses.Get(i).As<Napi::String>());
                        }
                        settings.eventBindHost = given.Get("eventBindHost").As<Napi::String>();
                        // Without a port, the field keeps the value of a default-constructed
                        // LinkSettings. ToNumber also takes numeric text such as "5000".
                        if (given.Has("port")) {
                          settings.port = static_cast<std::uint16_t>(given.Get("port").ToNumber().Uint32Value());
                        }
                        SetLinkSettings(std::move(settings));
                      }};

}  // namespace
}  // namespace zelmar::test
