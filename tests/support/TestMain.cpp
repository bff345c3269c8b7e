#include <gmock/gmock.h>

#include "support/TestServices.h"

int main(int argc, char** argv) {
  zelmar::test::InstallTestServices();
  testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
