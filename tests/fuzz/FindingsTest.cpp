#include <filesystem>

#include <gtest/gtest.h>

#include "Network/Transport/FileChannel.h"
#include "fuzz/Harness.h"

namespace zelmar::fuzz {
namespace {

class FindingsTest : public testing::TestWithParam<const Harness*> {
  Hurry hurry_;
};

TEST_P(FindingsTest, InputsThatFoundAFaultDoNoHarm) {
  const std::filesystem::path findings = "tests/fuzz/findings";
  ASSERT_TRUE(std::filesystem::exists(findings)) << "Run this from the top of the repository.";

  GetParam()->run("");
  std::error_code noFindings;
  for (const auto& entry : std::filesystem::directory_iterator(findings / GetParam()->name, noFindings)) {
    const std::string input = network::transport::FileChannel(entry.path()).ReadAll().value();
    EXPECT_NO_THROW(GetParam()->run(input)) << entry.path();
  }
}

INSTANTIATE_TEST_SUITE_P(Harnesses, FindingsTest, testing::ValuesIn(Harnesses));

}  // namespace
}  // namespace zelmar::fuzz
