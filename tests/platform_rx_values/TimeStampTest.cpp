#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "OdError.h"
#include "OdTimeStamp.h"

TEST(OdTimeStamp, ZeroAndRawForm)
{
  OdTimeStamp zero;
  EXPECT_TRUE(zero.isZero());
  EXPECT_EQ(0u, zero.julianDay());
  EXPECT_EQ(0u, zero.msecsPastMidnight());
  OdTimeStamp t;
  t.setJulianDate(10, OdUInt32(OdTimeStamp::kMsecPerDay) + 5);   // a day of milliseconds carries over
  EXPECT_EQ(11u, t.julianDay());
  EXPECT_EQ(5u, t.msecsPastMidnight());
}

TEST(OdTimeStamp, CalendarDatesAndJulianDays)
{
  struct Case
  {
    short month, day, year;
    OdUInt32 julian;
  };
  const Case cases[] = {
    {1, 1, 1970, 2440588}, {1, 1, 2000, 2451545}, {2, 29, 2000, 2451604}, {1, 1, 1, 1721426},
    {12, 31, 1999, 2451544}, {10, 15, 1582, 2299161}, {1, 1, 1601, 2305814},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.year);
    OdTimeStamp t(c.month, c.day, c.year);
    EXPECT_EQ(c.julian, t.julianDay());
    short m, d, y;
    t.getDate(m, d, y);
    EXPECT_EQ(c.month, m);
    EXPECT_EQ(c.day, d);
    EXPECT_EQ(c.year, y);
  }
}

TEST(OdTimeStamp, TimeOfDayAndRangeErrors)
{
  OdTimeStamp t(3, 4, 2021, 13, 14, 15, 678);
  EXPECT_EQ(13, t.hour());
  EXPECT_EQ(14, t.minute());
  EXPECT_EQ(15, t.second());
  EXPECT_EQ(678, t.millisecond());
  EXPECT_EQ(OdUInt32(((13 * 60 + 14) * 60 + 15) * 1000 + 678), t.msecsPastMidnight());
  t.setHour(0);
  EXPECT_EQ(0, t.hour());
  EXPECT_EQ(14, t.minute());

  struct Bad
  {
    short month, day, year, hour, minute, second, ms;
  };
  const Bad bad[] = {
    {0, 1, 2000, 0, 0, 0, 0}, {13, 1, 2000, 0, 0, 0, 0}, {1, 0, 2000, 0, 0, 0, 0}, {1, 32, 2000, 0, 0, 0, 0},
    {1, 1, 2000, 24, 0, 0, 0}, {1, 1, 2000, 0, 60, 0, 0}, {1, 1, 2000, 0, 0, 60, 0}, {1, 1, 2000, 0, 0, 0, 1000},
    {1, 1, -5000, 0, 0, 0, 0},
  };
  for (const Bad& b : bad)
  {
    try
    {
      OdTimeStamp x(b.month, b.day, b.year, b.hour, b.minute, b.second, b.ms);
      ADD_FAILURE() << "accepted " << b.month << "/" << b.day << "/" << b.year;
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(eOutOfRange, e.code());
    }
  }
}

TEST(OdTimeStamp, SecondsSince1970AndFileTimes)
{
  OdTimeStamp t(1, 2, 1970, 0, 0, 1, 500);
  EXPECT_EQ(86401, t.secondsSince1970());
  OdTimeStamp before(12, 31, 1969, 23, 59, 59, 0);
  EXPECT_EQ(-1, before.secondsSince1970());
  OdTimeStamp back;
  back.setSecondsSince1970(-1, 250);
  EXPECT_EQ(before.julianDay(), back.julianDay());
  EXPECT_EQ(250, back.millisecond());

  // 1970-01-01 is 11644473600 seconds after 1601-01-01.
  OdTimeStamp epoch(1, 1, 1970);
  EXPECT_EQ(116444736000000000ull, epoch.fileTime());
  OdTimeStamp fromFile;
  fromFile.setFileTime(116444736000000000ull + 10000ull * 1234);
  EXPECT_EQ(epoch.julianDay(), fromFile.julianDay());
  EXPECT_EQ(1234u, fromFile.msecsPastMidnight());
  EXPECT_EQ(0ull, OdTimeStamp(1, 1, 1600).fileTime());
}

TEST(OdTimeStamp, ZoneConversionsFollowTZ)
{
  const char* old = std::getenv("TZ");
  std::string saved = old ? old : "";
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  OdTimeStamp winter(1, 15, 2020, 12, 0, 0, 0);
  winter.universalToLocal();
  EXPECT_EQ(13, winter.hour());
  winter.localToUniversal();
  EXPECT_EQ(12, winter.hour());
  OdTimeStamp summer(7, 15, 2020, 23, 30, 0, 0);
  summer.universalToLocal();                     // crosses midnight
  EXPECT_EQ(1, summer.hour());
  EXPECT_EQ(16, summer.day());
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

TEST(OdTimeStamp, NowIsPlausible)
{
  OdTimeStamp now(OdTimeStamp::kInitUniversalTime);
  EXPECT_GE(now.year(), 2024);
  OdInt64 diff = now.secondsSince1970() - OdInt64(std::time(nullptr));
  EXPECT_LE(std::llabs(diff), 2);
}

TEST(OdTimeStamp, TextsOrderAndArithmetic)
{
  OdTimeStamp t(2, 29, 2024, 7, 5, 9, 0);
  EXPECT_EQ(OdString(L"2024-02-29-070509"), t.strftime(L"%Y-%m-%d-%H%M%S"));
  EXPECT_EQ(OdString(L"29-Feb-2024"), t.strftime(L"%d-%b-%Y"));
  EXPECT_EQ(OdString(L"Thu Feb 29 07:05:09 2024"), t.ctime());
  OdTimeStamp day;
  day.setJulianDate(1, 1000);
  OdTimeStamp later = t + day;
  EXPECT_EQ(1, later.day());
  EXPECT_EQ(3, later.month());
  EXPECT_EQ(10, later.second());
  EXPECT_TRUE(t < later);
  EXPECT_EQ(t, later - day);
  EXPECT_THROW(OdTimeStamp() - day, OdError);
}
