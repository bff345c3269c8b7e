/*
 * Starts a watcher thread with each test and joins it at the test's end; a watcher that waits out
 * the limit names the test and ends the process.
 */
#include "support/TimeLimit.h"

#include <cstdio>
#include <cstdlib>

namespace zelmar::test {

void TimeLimit::OnTestStart(const testing::TestInfo& test) {
  // A promise can be set only once, so each test needs a new one.
  ended_ = {};
  watcher_ = std::async(std::launch::async, [this, &test, ended = ended_.get_future()] {
    if (ended.wait_for(limit_) == std::future_status::timeout) {
      std::fprintf(stderr, "%s.%s ran out of time.\n", test.test_suite_name(), test.name());
      std::_Exit(EXIT_FAILURE);
    }
  });
}

void TimeLimit::OnTestEnd(const testing::TestInfo& /*test*/) {
  ended_.set_value();
  watcher_.get();
}

}  // namespace zelmar::test
