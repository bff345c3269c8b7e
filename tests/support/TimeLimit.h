#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace zelmar::test {

// Ends the process, naming the test, when a test runs for longer than the limit in real time.
class TimeLimit : public testing::EmptyTestEventListener {
 public:
  explicit TimeLimit(std::chrono::seconds limit) : limit_(limit) {}

  void OnTestStart(const testing::TestInfo& test) override;
  void OnTestEnd(const testing::TestInfo& test) override;

 private:
  const std::chrono::seconds limit_;
  std::future<void> watcher_;
  std::promise<void> ended_;  // Destroyed first, which releases the watcher if a test calls exit.
};

}  // namespace zelmar::test
