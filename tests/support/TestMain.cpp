/*
 * Installs the test services, then runs the tests with a limit of three minutes on each.
 */
#include <gmock/gmock.h>

#include "support/Services/TestServices.h"
#include "support/TimeLimit.h"

int main(int argc, char** argv) {
  zelmar::test::InstallTestServices();
  testing::InitGoogleMock(&argc, argv);
  // The listener list takes ownership of the new object.
  testing::UnitTest::GetInstance()->listeners().Append(new zelmar::test::TimeLimit(std::chrono::minutes(3)));
  return RUN_ALL_TESTS();
}
