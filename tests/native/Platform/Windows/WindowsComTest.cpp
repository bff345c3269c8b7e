/*
 * Checks that ComScope lets threads that never initialized COM use it even while the thread that
 * holds it is in a single-threaded apartment.
 */
#include <gtest/gtest.h>
#include <objbase.h>

#include <future>

#include "Platform/Com.h"

namespace zelmar::platform {
namespace {

HRESULT AskForApartment() {
  APTTYPE type{};
  APTTYPEQUALIFIER qualifier{};
  return CoGetApartmentType(&type, &qualifier);
}

TEST(WindowsComTest, OtherThreadsCanUseComWhenTheHostsThreadIsInASingleThreadedApartment) {
  const auto host = [] {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    {
      const ComScope com;
      EXPECT_EQ(std::async(std::launch::async, AskForApartment).get(), S_OK);
    }
    CoUninitialize();
  };
  // On a thread of its own, the apartment cannot disturb other tests.
  std::async(std::launch::async, host).get();
}

}  // namespace
}  // namespace zelmar::platform
