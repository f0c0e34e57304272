// Date-times as tick counts from 0001-01-01 in the proleptic Gregorian
// calendar, UTF-8 text, and a line segment as a degree-1 NURBS curve.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "linkages/DgConversions.h"
#include "linkages/DgGeometryUtils.h"
#include "linkages/DgMeasureUnit.h"
#include "record/DgRecordNumbers.h"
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

  // Leap days of the real calendar, the first of them included, and the
  // last millisecond of year 9999, both ways. The counts are Python's
  // (datetime(y, m, d, h, mi, s) - datetime(1, 1, 1)) in whole seconds times
  // 10**7, plus the milliseconds times 10**4.
  struct Case
  {
    short year, month, day, hour, minute, second, ms;
    OdInt64 ticks;
  };
  const Case cases[] = {
    {4, 2, 29, 0, 0, 0, 0, 997056000000000},
    {4, 3, 1, 0, 0, 0, 0, 997920000000000},
    {2024, 2, 29, 13, 45, 30, 123, 638448111301230000},
    {9999, 12, 31, 23, 59, 59, 999, 3155378975999990000},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.ticks);
    EXPECT_EQ(timeStampToTicks(OdTimeStamp(c.month, c.day, c.year, c.hour, c.minute, c.second, c.ms)), c.ticks);
    const OdTimeStamp back = ticksToTimeStamp(c.ticks);
    EXPECT_EQ(back.year(), c.year);
    EXPECT_EQ(back.month(), c.month);
    EXPECT_EQ(back.day(), c.day);
    EXPECT_EQ(back.hour(), c.hour);
    EXPECT_EQ(back.minute(), c.minute);
    EXPECT_EQ(back.second(), c.second);
    EXPECT_EQ(back.millisecond(), c.ms);
  }
  const OdInt64 ticks = cases[2].ticks;
  // Sub-millisecond ticks are dropped on the way to a stamp.
  EXPECT_EQ(ticksToTimeStamp(ticks + 9999).millisecond(), 123);

  // Counts before year 1 are refused; the largest count is a late year.
  EXPECT_EQ(codeOf(-1), eOutOfRange);
  EXPECT_EQ(codeOf(-864000000000), eOutOfRange);
  EXPECT_GT(ticksToTimeStamp(INT64_MAX).year(), 29000);
  // A stamp past the largest signed count gives its last whole millisecond.
  EXPECT_EQ(timeStampToTicks(OdTimeStamp(1, 1, 30000, 0, 0, 0, 0)), INT64_MAX / 10000 * 10000);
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

TEST(DgFileTime, TicksFrom1601BecomeUniversalTimeAndEarlierOnesTheZeroStamp)
{
  const OdTimeStamp epoch = fileTimeToTimeStamp(116444736000000000ull);
  EXPECT_FALSE(epoch.isZero());
  EXPECT_EQ(epoch.year(), 1970);
  EXPECT_EQ(epoch.month(), 1);
  EXPECT_EQ(epoch.day(), 1);
  EXPECT_EQ(timeStampToTimeT(epoch), 0);
  EXPECT_TRUE(fileTimeToTimeStamp(116444736000000000ull - 1).isZero());
  EXPECT_TRUE(fileTimeToTimeStamp(0).isZero());
  // Sub-second ticks are dropped; whole seconds go there and back.
  const OdTimeStamp later = fileTimeToTimeStamp(116444736000000000ull + 86400ull * 10000000ull + 9999999ull);
  EXPECT_EQ(timeStampToTimeT(later), 86400);
  EXPECT_EQ(later.day(), 2);
  EXPECT_EQ(later.hour(), 0);
}

TEST(DgNumbers, RoundingHalvesAwayFromZeroAndTheNearIntegerTest)
{
  const struct
  {
    double x;
    double rounded;
  } rounds[] = {{2.5, 3.0}, {-2.5, -3.0}, {2.4999, 2.0}, {-2.4999, -2.0}, {0.0, 0.0}, {-0.5, -1.0}, {7.0, 7.0}};
  for (const auto& c : rounds)
    EXPECT_EQ(roundHalfAwayFromZero(c.x), c.rounded) << c.x;
  EXPECT_EQ(absoluteValue(-3.25), 3.25);
  EXPECT_FALSE(std::signbit(absoluteValue(-0.0)));
  EXPECT_FALSE(std::signbit(absoluteValue(-std::numeric_limits<double>::quiet_NaN())));

  const struct
  {
    double x;
    double tolerance;
    bool near;
  } nears[] = {{2.9999999, 1e-6, true}, {2.5, 0.4, false}, {2.5, 0.5, true}, {-4.0000001, 1e-6, true},
               {1.01, 1e-3, false}, {std::numeric_limits<double>::quiet_NaN(), 1.0, false}};
  for (const auto& c : nears)
    EXPECT_EQ(isNearInteger(c.x, c.tolerance), c.near) << c.x << " " << c.tolerance;

  // The unit ratios take a value within 1e-8 of a whole number only.
  UnitDefinition u;
  initStandardUnitDefinition(u, 130);
  CDGMeasureUnit view(&u);
  EXPECT_EQ(view.setNumerator(4.000000009), eOk);
  EXPECT_EQ(view.setNumerator(4.00000002), eInvalidInput);
  EXPECT_EQ(view.setDenominator(-2.0), eInvalidInput);
}
