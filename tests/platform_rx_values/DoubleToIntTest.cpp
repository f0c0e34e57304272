// Doubles become integers only when their truncated value is one of the
// type's: the ends of each type, the doubles just past them, and the values
// that fit no type.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "OdDoubleToInt.h"

namespace
{
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
// 2^63 is exact as a double, but the largest int64 value, 2^63 - 1, is not and rounds up to it, so
// an upper bound check has to exclude this value.
const double k2p63 = 9223372036854775808.0;

TEST(DoubleToInt, FitsExactlyTheValuesOfTheType)
{
  // Fractions widen the range a type accepts: int32 takes everything strictly between -2147483649
  // and 2147483648, because 2147483647.9 and -2147483648.9 truncate to its ends. Below -2^63
  // doubles are 2048 apart, so that row is the nearest one that fails.
  const struct
  {
    double v;
    bool int32, int64, uint32;
  } cases[] = {
    {0.0, true, true, true},
    {-0.9, true, true, true},  // truncates to 0
    {-1.0, true, true, false},
    {2147483647.9, true, true, true},
    {2147483648.0, false, true, true},
    {-2147483648.9, true, true, false},
    {-2147483649.0, false, true, false},
    {4294967295.5, false, true, true},
    {4294967296.0, false, true, false},
    {k2p63 - 1024.0, false, true, false},  // the largest double below 2^63
    {k2p63, false, false, false},
    {-k2p63, false, true, false},
    {-k2p63 - 2048.0, false, false, false},
    {kInf, false, false, false},
    {-kInf, false, false, false},
    {kNaN, false, false, false},
  };
  for (const auto& k : cases)
  {
    SCOPED_TRACE(k.v);
    EXPECT_EQ(odDoubleFits<std::int32_t>(k.v), k.int32);
    EXPECT_EQ(odDoubleFits<std::int64_t>(k.v), k.int64);
    EXPECT_EQ(odDoubleFits<std::uint32_t>(k.v), k.uint32);
  }
}

TEST(DoubleToInt, ConvertsWhatFitsAndLeavesTheRestUntouched)
{
  // The starting value 7 is none of the expected results, so a conversion that reports success
  // without storing is caught.
  std::int64_t out = 7;
  ASSERT_TRUE(odDoubleToInt(-k2p63, out));
  EXPECT_EQ(out, std::numeric_limits<std::int64_t>::min());
  ASSERT_TRUE(odDoubleToInt(-3.7, out));
  EXPECT_EQ(out, -3);
  EXPECT_FALSE(odDoubleToInt(k2p63, out));
  EXPECT_FALSE(odDoubleToInt(kNaN, out));
  EXPECT_EQ(out, -3);
}

TEST(DoubleToInt, ClampedConversionHoldsAtTheEnds)
{
  EXPECT_EQ(odDoubleToIntClamped<std::int32_t>(1e12), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(odDoubleToIntClamped<std::int32_t>(-kInf), std::numeric_limits<std::int32_t>::min());
  // NaN has no nearest end to clamp to; it gives the second argument, or 0 when none is passed.
  EXPECT_EQ(odDoubleToIntClamped<std::int32_t>(kNaN), 0);
  EXPECT_EQ(odDoubleToIntClamped<std::int32_t>(kNaN, 5), 5);
  EXPECT_EQ(odDoubleToIntClamped<std::uint32_t>(-2.0), 0u);
  EXPECT_EQ(odDoubleToIntClamped<std::int32_t>(2.9), 2);
}
} // namespace
