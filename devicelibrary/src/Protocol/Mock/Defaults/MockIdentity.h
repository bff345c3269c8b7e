#pragma once

#include <chrono>
#include <string>

// Made-up identities for simulated devices: partly random, partly the time of their making.
namespace zelmar::protocol::channel {

// Fifteen characters, such as "MK042Q98O286740".
std::string GenerateMockSerialNumber(std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// Twelve upper-case hexadecimal digits that begin with "AA".
std::string GenerateMockBoxAddress(std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

}  // namespace zelmar::protocol::channel
