#include "Device/HardwareInventory.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace zelmar::test {
namespace {

TEST(HardwareChanges, AreToldOnlyWhenTheNumberOfKnownComponentsChanges) {
  using device::connection::Status;
  using Events = std::vector<device::connection::Event>;
  const auto change = [](std::wstring_view before, std::wstring_view after) {
    const auto listOf = [](std::wstring_view ids) {
      device::ComponentList list;
      for (const wchar_t id : ids) {
        list.push_back({.identifier = id == L'_' ? L"" : std::wstring{id}});
      }
      return list;
    };
    return device::DescribeChange(listOf(before), listOf(after));
  };
  EXPECT_EQ(change(L"ab", L"acd"), (Events{{L"c", Status::Connected}, {L"d", Status::Connected}}));
  EXPECT_EQ(change(L"abc", L"a_c"), (Events{{L"b", Status::Disconnected}}));
  EXPECT_EQ(change(L"ab", L"ac"), Events{});
  EXPECT_EQ(change(L"_", L"ab"), Events{});
}

}  // namespace
}  // namespace zelmar::test
