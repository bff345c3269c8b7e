#include <gmock/gmock.h>

#include "Utilities/BoundedTypes/value.h"

namespace zelmar::utilities {
namespace {

using Exception = BoundedValueException<int>;
using testing::AllOf;
using testing::Field;
using testing::StrEq;
using testing::Throws;
using testing::ThrowsMessage;

TEST(BoundedValue, IncludesBothBoundsAndComparesInTheValuesType) {
  EXPECT_EQ(CheckBounds(1, 5, 1), 1);
  EXPECT_EQ(CheckBounds(1, 5, 5), 5);
  EXPECT_THROW(CheckBounds(1, 5, 0), Exception);
  EXPECT_THAT(
      [] { CheckBounds(0, 5, std::uint64_t{0x100000001}); },
      Throws<Exception>(AllOf(Field(&Exception::lower, 0), Field(&Exception::upper, 5), Field(&Exception::value, 1))));
}

TEST(BoundedValue, NamesTheRangeAndTheContext) {
  EXPECT_THAT([] { CheckBounds(0, 5, 7); },
              ThrowsMessage<std::range_error>(StrEq("BoundedValueException: !(0<=7<=5) - BOUNDED_VALUE_ASSERTION at "
                                                    "devicelibrary/include/Utilities/BoundedTypes/value.h:29")));
  EXPECT_THAT([] { ThrowBoundedValueException(-10, 10, -11, nullptr); },
              ThrowsMessage<Exception>(StrEq("BoundedValueException: !(-10<=-11<=10)")));
}

}  // namespace
}  // namespace zelmar::utilities
