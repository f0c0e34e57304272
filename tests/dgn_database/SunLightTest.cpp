#include <gtest/gtest.h>

#include <cmath>

#include "DgSunLight.h"
#include "OdError.h"

namespace
{
constexpr double kPi = 3.14159265358979323846;

OdUInt32 dateWord(int day, int hour, int minute, int month, bool pm = false, bool dst = false)
{
  return OdUInt32(day) | (OdUInt32(hour) << 8) | (OdUInt32(minute) << 16) | (OdUInt32(month - 1) << 24) |
         (pm ? 1u << 28 : 0u) | (dst ? 1u << 29 : 0u);
}

void expectVector(const OdGeVector3d& v, double x, double y, double z)
{
  EXPECT_NEAR(v.x, x, 1e-12);
  EXPECT_NEAR(v.y, y, 1e-12);
  EXPECT_NEAR(v.z, z, 1e-12);
}
} // namespace

TEST(DgnSunLight, AnglesAreBroughtIntoOneTurn)
{
  const struct
  {
    double in, out;
  } cases[] = {{-kPi / 2, 3 * kPi / 2}, {7 * kPi, kPi}, {2 * kPi, 2 * kPi}, {0.0, 0.0}, {-4 * kPi, 0.0}};
  for (const auto& c : cases)
  {
    double a = c.in;
    EXPECT_NEAR(odDgNormalizeAngle(a), c.out, 1e-12) << c.in;
    EXPECT_NEAR(a, c.out, 1e-12);
  }
  double nan = std::nan("");
  EXPECT_TRUE(std::isnan(odDgNormalizeAngle(nan)));   // no endless loop
}

TEST(DgnSunLight, LightAxesFollowTheDirection)
{
  OdGeVector3d x, y, z;
  odDgDistantLightAxes(OdGeVector3d(0, 0, 1), x, y, z);
  expectVector(x, 0, 0, 1);
  expectVector(y, 0, 1, 0);
  expectVector(z, 1, 0, 0);
  odDgDistantLightAxes(OdGeVector3d(0, 0, 0), x, y, z);
  expectVector(x, 1, 0, 0);
  expectVector(y, 0, -1, 0);
  expectVector(z, 0, 0, 1);
}

TEST(DgnSunLight, TimeZonesAndDaylightSavingGiveUniversalTime)
{
  const struct
  {
    double offset;
    bool pm, dst;
    int hour, minute;
  } cases[] = {{5.5, false, false, 12 - 5, 0 - 30}, {-5.5, false, false, 12 + 5, 30}, {-0.5, false, false, 12, 30},
               {0.0, true, false, 24, 0},         {0.0, false, true, 11, 0}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.offset);
    OdDgSolarSettings s;
    s.dateTimeWord = dateWord(1, 12, 0, 6, c.pm, c.dst);
    s.gmtOffset = c.offset;
    int hour = 0, minute = 0;
    odDgSolarUniversalTime(s, hour, minute);
    EXPECT_EQ(hour, c.hour);
    EXPECT_EQ(minute, c.minute);
  }
}

TEST(DgnSunLight, TheSunStandsHighAtNoonAndBelowTheHorizonAtMidnight)
{
  OdDgSolarSettings s;
  s.year = 2020;
  s.dateTimeWord = dateWord(20, 12, 0, 3);       // equinox, noon at Greenwich on the equator
  const OdGeVector3d noon = odDgComputeSunDirection(s);
  EXPECT_NEAR(std::sqrt(noon.x * noon.x + noon.y * noon.y + noon.z * noon.z), 1.0, 1e-9);
  EXPECT_GT(noon.z, 0.98);
  s.dateTimeWord = dateWord(20, 0, 0, 3);
  EXPECT_LT(odDgComputeSunDirection(s).z, -0.98);
  // In the northern summer at 50 degrees north the noon sun is about 63
  // degrees high.
  s.dateTimeWord = dateWord(21, 12, 0, 6);
  s.latitude.degrees = 50;
  EXPECT_NEAR(std::asin(odDgComputeSunDirection(s).z) * 180 / kPi, 63.4, 1.5);

  const OdUInt32 bad[] = {dateWord(0, 12, 0, 3), dateWord(32, 12, 0, 3), (13u << 24) | 1u};
  for (OdUInt32 w : bad)
  {
    s.dateTimeWord = w;
    EXPECT_THROW(odDgComputeSunDirection(s), OdError);
  }
  s.dateTimeWord = dateWord(20, 12, 0, 3);
  s.year = 0;
  EXPECT_THROW(odDgComputeSunDirection(s), OdError);
}
