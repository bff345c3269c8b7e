#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Protocol/Connection/Facade.h"

// A script is what the application does with a device while a harness plays that device: one request on each line.
//
//   microphone_gain          a get; a name that is unknown stands for the next one in the alphabet
//   microphone_gain 3        a set, with any number of values
//   mixer_cfg "{}            a set of a text
//
// The requests go straight to the command channel, which is fast, unless the script begins with WholeDevice.
namespace zelmar::fuzz {

// Starts a device on the connection, which also has a file read and written and its settings reset.
inline constexpr std::string_view WholeDevice = "device\n";

void RunScript(std::string_view script, const std::shared_ptr<protocol::connection::Facade>& connection);

// A short script for each property that the connection's product has: a get, and a set that is not refused.
std::vector<std::string> SampleScripts(const protocol::connection::Facade& connection);

}  // namespace zelmar::fuzz
