/*
 * Checks that a storage block is written and read only as a whole of 50 bytes: fewer arguments are
 * refused before sending, and a short answer yields a message instead of data.
 */
#include <gtest/gtest.h>

#include "native/Device/Configuration/ScriptedDevice.h"

namespace zelmar::test {
namespace {

using enum device::ProductType;

TEST(Storage, BlocksAreWholeOrNothing) {
  // Each 0xAB adds "ab" to the request and "AB " to the text, trailing space included.
  std::string request = "8/68/8 =";
  std::string text;
  for (int i = 0; i < 50; ++i) {
    request += " ab";
    text += "AB ";
  }
  ExpectCases({
      {"rpi_data_storage_2", {Qorb9}, std::vector(50, 0xAB), request, "", "'" + text + "'"},
      {"rpi_data_storage_1", {Qorb9}, {}, "8/67/8 ?", "01 02", "'Invalid answer: only 2bytes received out of 50.'"},
      {"rpi_data_storage_1",
       {Qorb9},
       std::vector(49, 0),
       "",
       "",
       Refused("this function requires a vector of 50 integers as its argument. Received only 49")},
  });
}

}  // namespace
}  // namespace zelmar::test
