/*
 * Turns the device's callback-style file calls into plain calls that return the response. Each
 * helper hands Await a lambda that starts the request and passes on the callback; the name
 * defaults to IotCredentials, so most tests need give none.
 */
#pragma once

#include <string>

#include "support/SimulatedProduct.h"

namespace zelmar::test {

// Requests for a device's files of the category "Data".

inline device::command::ResponsePtr Read(Device& device, const char* name = "IotCredentials") {
  return Await([&](auto done) { device.ReadFile("Data", name, done); });
}

inline device::command::ResponsePtr Write(Device& device, const std::string& data,
                                          const char* name = "IotCredentials") {
  return Await([&](auto done) { device.WriteFile("Data", name, data, done); });
}

inline device::command::ResponsePtr Delete(Device& device, const char* name = "IotCredentials") {
  return Await([&](auto done) { device.DeleteFile("Data", name, done); });
}

}  // namespace zelmar::test
