#pragma once

#include "Platform/LinkSettings.h"

namespace zelmar::test {

// Takes the place of the build's device addresses, so that no test sends beyond this machine. Until others are set they
// are two loopback addresses at which nothing answers.
void InstallLoopbackLinkSettings();

// For the device managers made from now on that are given no settings of their own.
void SetLinkSettings(platform::LinkSettings settings);

}  // namespace zelmar::test
