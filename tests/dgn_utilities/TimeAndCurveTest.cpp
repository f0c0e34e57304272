// Date-times as tick counts with the year shifted against 1970, UTF-8
// text, and a line segment as a degree-1 NURBS curve.
#include <gtest/gtest.h>

#include "linkages/DgConversions.h"
#include "linkages/DgGeometryUtils.h"
#include "OdError.h"

namespace
{
OdResult codeOf(OdInt64 ticks)
{
  try
  {
    ticksToTimeStamp(ticks);
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return eOk;
}
} // namespace

TEST(DgTicks, YearOneIsTheStartOfTheCount)
{
  EXPECT_EQ(timeStampToTicks(OdTimeStamp(1, 1, 1, 0, 0, 0, 0)), 0);
  const OdTimeStamp one = ticksToTimeStamp(10000000);
  EXPECT_EQ(one.year(), 1);
  EXPECT_EQ(one.month(), 1);
  EXPECT_EQ(one.day(), 1);
  EXPECT_EQ(one.second(), 1);
  EXPECT_EQ(one.millisecond(), 0);

  // The last day of a leap year of the shifted calendar (year 55 is 2024)
  // and milliseconds travel both ways.
  const OdTimeStamp leap(12, 31, 55, 13, 45, 30, 123);
  const OdInt64 ticks = timeStampToTicks(leap);
  EXPECT_EQ(ticks % 10000000, 1230000);
  const OdTimeStamp back = ticksToTimeStamp(ticks);
  EXPECT_EQ(back.year(), 55);
  EXPECT_EQ(back.month(), 12);
  EXPECT_EQ(back.day(), 31);
  EXPECT_EQ(back.hour(), 13);
  EXPECT_EQ(back.minute(), 45);
  EXPECT_EQ(back.second(), 30);
  EXPECT_EQ(back.millisecond(), 123);
  // Sub-millisecond ticks are dropped on the way to a stamp.
  EXPECT_EQ(ticksToTimeStamp(ticks + 9999).millisecond(), 123);

  // Counts before year 1 are refused; the largest count is a late year.
  EXPECT_EQ(codeOf(-1), eOutOfRange);
  EXPECT_EQ(codeOf(-864000000000), eOutOfRange);
  EXPECT_GT(ticksToTimeStamp(INT64_MAX).year(), 29000);
}

TEST(DgUtf8, TextRoundTripsThroughUtf8)
{
  const OdString text(L"A\u00E9\u263A");
  const OdAnsiString utf8 = stringToUtf8(text);
  EXPECT_EQ(std::string(utf8.c_str()), "A\xC3\xA9\xE2\x98\xBA");
  EXPECT_TRUE(stringFromUtf8(utf8.c_str()) == text);
  EXPECT_TRUE(stringFromUtf8(nullptr).isEmpty());
}

TEST(DgLinearNurb, KnotsFollowTheInterval)
{
  const OdGeLineSeg2d seg(OdGePoint2d(1, 2), OdGePoint2d(4, 6));
  struct Case
  {
    OdGeInterval interval;
    double k0, k1;
  } cases[] = {
    {OdGeInterval(2, 5), 2, 5},
    {OdGeInterval(0, 1), 0, 1},
    {OdGeInterval(), 0, 1}, // unbounded: the unit range
  };
  for (const Case& c : cases)
  {
    OdGeNurbCurve2d curve;
    makeLinearNurbCurve(curve, seg, c.interval);
    EXPECT_EQ(curve.degree(), 1);
    ASSERT_EQ(curve.numControlPoints(), 2);
    EXPECT_TRUE(curve.controlPointAt(0).isEqualTo(OdGePoint2d(1, 2)));
    EXPECT_TRUE(curve.controlPointAt(1).isEqualTo(OdGePoint2d(4, 6)));
    ASSERT_EQ(curve.numKnots(), 4);
    EXPECT_DOUBLE_EQ(curve.knotAt(0), c.k0);
    EXPECT_DOUBLE_EQ(curve.knotAt(1), c.k0);
    EXPECT_DOUBLE_EQ(curve.knotAt(2), c.k1);
    EXPECT_DOUBLE_EQ(curve.knotAt(3), c.k1);
  }
}
