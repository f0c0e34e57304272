/*
 * Keeps a moment as a day number plus the milliseconds of that day, and converts it to and from
 * calendar fields, seconds since 1970, file-time ticks and text. Calendar access goes through a
 * pair of Julian day formulas, while clock readings and zone conversions pass through seconds
 * since 1970 with the milliseconds carried alongside. Stamp arithmetic works on a single
 * millisecond total that is split again afterwards. Range checks come before the fields are
 * written in the setters that throw. The two civil-date functions at the end work on plain numbers
 * and share no state with the stamp.
 */
#include "OdTimeStamp.h"

#include <chrono>
#include <ctime>
#include <cwchar>

#include "OdError.h"

namespace
{
// Julian day number of 1601-01-01, the origin of Windows file times.
const OdInt64 kJulianDay1601 = 2305814;
const OdInt64 kTicksPerMsec = 10000;

// Julian day number of a proleptic Gregorian date (Fliegel and Van Flandern).
// Days past the end of a month carry into the next one.
OdInt64 julianFromDate(OdInt64 month, OdInt64 day, OdInt64 year)
{
  // Division truncates towards zero, so a is -1 for January and February and 0 otherwise. This
  // counts years from March and puts the leap day last. For 1970-01-01 the terms are 2472377 + 336
  // - 51 + 1 - 32075 = 2440588.
  OdInt64 a = (month - 14) / 12;
  return (1461 * (year + 4800 + a)) / 4 + (367 * (month - 2 - 12 * a)) / 12 -
         (3 * ((year + 4900 + a) / 100)) / 4 + day - 32075;
}

// Inverse of julianFromDate, built on integer divisions whose order matters. Day 2440588 gives n =
// 68, i = 69 and j = 11, hence day 1, month 1 and year 100 * 19 + 69 + 1 = 1970.
void dateFromJulian(OdInt64 jd, short& month, short& day, short& year)
{
  OdInt64 l = jd + 68569;
  OdInt64 n = 4 * l / 146097;
  l = l - (146097 * n + 3) / 4;
  OdInt64 i = 4000 * (l + 1) / 1461001;
  l = l - 1461 * i / 4 + 31;
  OdInt64 j = 80 * l / 2447;
  day = short(l - 2447 * j / 80);
  // l becomes 1 for January and February, which belong to the next calendar year in a count that
  // starts in March.
  l = j / 11;
  month = short(j + 2 - 12 * l);
  year = short(100 * (n - 49) + i + l);
}

// Rounds down where plain division truncates towards zero: floorDiv(-1, 86400) is -1, not 0.
// Moments before 1970 rely on this to land on the previous day.
OdInt64 floorDiv(OdInt64 a, OdInt64 b)
{
  OdInt64 q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

void checkTime(short hour, short minute, short second, short millisecond)
{
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      millisecond < 0 || millisecond > 999)
    throw OdError(eOutOfRange);
}

// A calendar as the C library sees it, from a stamp.
std::tm toTm(const OdTimeStamp& t)
{
  std::tm tm{};
  short month, day, year;
  t.getDate(month, day, year);
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = t.hour();
  tm.tm_min = t.minute();
  tm.tm_sec = t.second();
  // Julian day 0 is a Monday, so adding 1 makes Sunday 0, as tm_wday wants. Day 2440588 gives 4, a
  // Thursday.
  tm.tm_wday = int((OdInt64(t.julianDay()) + 1) % 7);
  tm.tm_yday = int(OdInt64(t.julianDay()) - julianFromDate(1, 1, year));
  // A negative value asks mktime to work out for itself whether daylight saving applies.
  tm.tm_isdst = -1;
  return tm;
}
} // namespace

OdTimeStamp::OdTimeStamp(InitialValue init)
{
  switch (init)
  {
    case kInitLocalTime: getLocalTime(); break;
    case kInitUniversalTime: getUniversalTime(); break;
    case kInitUniversalTimeMidnight: getUniversalTime(); m_msec = 0; break;
    default: break;
  }
}

OdTimeStamp::OdTimeStamp(short month, short day, short year, short hour, short minute, short second,
                         short millisecond)
{
  setDate(month, day, year);
  setTime(hour, minute, second, millisecond);
}

void OdTimeStamp::setMsecsPastMidnight(OdUInt32 msec)
{
  // 90000000 ms adds one day and leaves 3600000, one o'clock. The sum is made in 64 bits so that
  // passing the 32-bit day limit is noticed.
  OdInt64 days = OdInt64(m_julianDay) + msec / kMsecPerDay;
  if (days > OdInt64(UINT32_MAX))
    throw OdError(eOutOfRange);
  m_julianDay = OdUInt32(days);
  m_msec = OdUInt32(msec % kMsecPerDay);
}

void OdTimeStamp::setPackedValue(OdInt64 msecs)
{
  // Checked before either field changes, so a throw leaves the stamp as it was.
  if (msecs < 0 || msecs / kMsecPerDay > OdInt64(UINT32_MAX))
    throw OdError(eOutOfRange);
  m_julianDay = OdUInt32(msecs / kMsecPerDay);
  m_msec = OdUInt32(msecs % kMsecPerDay);
}

void OdTimeStamp::getDate(short& month, short& day, short& year) const
{
  dateFromJulian(m_julianDay, month, day, year);
}

void OdTimeStamp::setDate(short month, short day, short year)
{
  // The day is checked against 31 whatever the month, so February 31 of 2023 is accepted and
  // becomes March 3.
  if (month < 1 || month > 12 || day < 1 || day > 31)
    throw OdError(eOutOfRange);
  OdInt64 jd = julianFromDate(month, day, year);
  if (jd < 0)
    throw OdError(eOutOfRange);    // before the start of the Julian day count
  m_julianDay = OdUInt32(jd);
}

short OdTimeStamp::month() const { short m, d, y; getDate(m, d, y); return m; }
short OdTimeStamp::day() const { short m, d, y; getDate(m, d, y); return d; }
short OdTimeStamp::year() const { short m, d, y; getDate(m, d, y); return y; }
// The three setters below replace one part and rebuild the date, so the day may carry over:
// January 31, 2023 with month 2 becomes March 3.
void OdTimeStamp::setMonth(short month) { short m, d, y; getDate(m, d, y); setDate(month, d, y); }
void OdTimeStamp::setDay(short day) { short m, d, y; getDate(m, d, y); setDate(m, day, y); }
void OdTimeStamp::setYear(short year) { short m, d, y; getDate(m, d, y); setDate(m, d, year); }

void OdTimeStamp::getTime(short& hour, short& minute, short& second, short& millisecond) const
{
  OdUInt32 ms = m_msec;
  hour = short(ms / 3600000);
  minute = short(ms / 60000 % 60);
  second = short(ms / 1000 % 60);
  millisecond = short(ms % 1000);
}

void OdTimeStamp::setTime(short hour, short minute, short second, short millisecond)
{
  // Runs before the assignment, so a bad part throws with the old time intact. The largest sum is
  // 86399999, one less than a day.
  checkTime(hour, minute, second, millisecond);
  m_msec = OdUInt32(hour) * 3600000u + OdUInt32(minute) * 60000u + OdUInt32(second) * 1000u + OdUInt32(millisecond);
}

short OdTimeStamp::hour() const { return short(m_msec / 3600000); }
short OdTimeStamp::minute() const { return short(m_msec / 60000 % 60); }
short OdTimeStamp::second() const { return short(m_msec / 1000 % 60); }
short OdTimeStamp::millisecond() const { return short(m_msec % 1000); }
void OdTimeStamp::setHour(short v) { setTime(v, minute(), second(), millisecond()); }
void OdTimeStamp::setMinute(short v) { setTime(hour(), v, second(), millisecond()); }
void OdTimeStamp::setSecond(short v) { setTime(hour(), minute(), v, millisecond()); }
void OdTimeStamp::setMillisecond(short v) { setTime(hour(), minute(), second(), v); }

void OdTimeStamp::getUniversalTime()
{
  using namespace std::chrono;
  OdInt64 ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  // Rounding down keeps the remainder within 0 to 999 even before 1970: -1 ms is second -1 plus
  // 999 ms.
  setSecondsSince1970(floorDiv(ms, 1000), OdUInt32(ms - floorDiv(ms, 1000) * 1000));
}

void OdTimeStamp::getLocalTime()
{
  getUniversalTime();
  universalToLocal();
}

void OdTimeStamp::localToUniversal()
{
  std::tm tm = toTm(*this);
  std::time_t t = std::mktime(&tm);          // reads tm as local time, daylight saving found by the library
  if (t == std::time_t(-1))
    return;                                   // outside what the library can convert: left as it is
  // time_t holds whole seconds, so the milliseconds are carried across separately.
  OdUInt32 ms = millisecond();
  setSecondsSince1970(OdInt64(t), ms);
}

void OdTimeStamp::universalToLocal()
{
  std::time_t t = std::time_t(secondsSince1970());
  std::tm tm{};
  if (!localtime_r(&t, &tm))
    return;
  OdUInt32 ms = millisecond();
  // The zone's offset at that instant, applied to the stamp.
  OdInt64 offset = OdInt64(tm.tm_gmtoff);
  setSecondsSince1970(OdInt64(t) + offset, ms);
}

OdInt64 OdTimeStamp::secondsSince1970() const
{
  // The day part carries the sign and the time of day only adds to it, which rounds down: half a
  // second before 1970 is -86400 + 86399 = -1.
  return (OdInt64(m_julianDay) - kJulianDay1970) * 86400 + OdInt64(m_msec / 1000);
}

void OdTimeStamp::setSecondsSince1970(OdInt64 seconds, OdUInt32 millisecond)
{
  if (millisecond > 999)
    throw OdError(eOutOfRange);
  // Second -1 gives day -1 and a rest of 86399, so the time of day stays positive: Julian day
  // 2440587, 86399000 ms.
  OdInt64 days = floorDiv(seconds, 86400);
  OdInt64 jd = days + kJulianDay1970;
  if (jd < 0 || jd > OdInt64(UINT32_MAX))
    throw OdError(eOutOfRange);
  m_julianDay = OdUInt32(jd);
  m_msec = OdUInt32((seconds - days * 86400) * 1000 + millisecond);
}

OdUInt64 OdTimeStamp::fileTime() const
{
  OdInt64 days = OdInt64(m_julianDay) - kJulianDay1601;
  if (days < 0)
    return 0;                                 // file times cannot express earlier instants
  return (OdUInt64(days) * OdUInt64(kMsecPerDay) + m_msec) * OdUInt64(kTicksPerMsec);
}

void OdTimeStamp::setFileTime(OdUInt64 ticks)
{
  OdUInt64 ms = ticks / OdUInt64(kTicksPerMsec);
  // Needs no range check: the largest tick count spans about 21 million days, well within 32 bits.
  // Ticks below a millisecond are dropped.
  m_julianDay = OdUInt32(OdUInt64(kJulianDay1601) + ms / OdUInt64(kMsecPerDay));
  m_msec = OdUInt32(ms % OdUInt64(kMsecPerDay));
}

OdString OdTimeStamp::strftime(const OdChar* format) const
{
  if (!format || !*format)
    return OdString();
  std::tm tm = toTm(*this);
  OdChar buffer[256];
  // wcsftime returns 0 if the text and its terminator do not fit, so an overlong result is passed
  // on with length 0 rather than cut short.
  std::size_t n = std::wcsftime(buffer, sizeof buffer / sizeof buffer[0], format, &tm);
  return OdString(buffer, int(n));
}

OdString OdTimeStamp::ctime() const
{
  // Fixed English names, so the text does not depend on the C library's locale.
  static const OdChar* const kDays[] = {L"Sun", L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat"};
  static const OdChar* const kMonths[] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                          L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};
  short m, d, y;
  getDate(m, d, y);
  OdString text;
  text.format(L"%ls %ls %02d %02d:%02d:%02d %d", kDays[(OdInt64(m_julianDay) + 1) % 7], kMonths[m - 1], d,
              hour(), minute(), second(), y);
  return text;
}

OdTimeStamp& OdTimeStamp::operator+=(const OdTimeStamp& d)
{
  // Adding the packed totals carries hours into days: 23:00 plus a duration of 2 hours gives 1:00
  // on the next day.
  setPackedValue(packedValue() + d.packedValue());
  return *this;
}

OdTimeStamp& OdTimeStamp::operator-=(const OdTimeStamp& d)
{
  setPackedValue(packedValue() - d.packedValue());
  return *this;
}

OdInt64 odDaysFromCivil(OdInt64 y, unsigned m, unsigned d)
{
  // Years are counted from March here, so January and February belong to the year before. For
  // 1970-01-01 that gives y = 1969, era 4, year 369 of the era and day 306 of that year; the total
  // of 719468 minus the same constant is 0.
  y -= m <= 2;
  // The era is a 400-year block of 146097 days; subtracting 399 first makes negative years round
  // down, which keeps yoe within 0 to 399.
  const OdInt64 era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<OdInt64>(doe) - 719468;
}

void odCivilFromDays(OdInt64 z, OdInt64& y, unsigned& m, unsigned& d)
{
  z += 719468;
  const OdInt64 era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days before dividing by 365. The last term matters on the final day of an
  // era, 146096, which would otherwise yield year 400 instead of 399.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months counted from March, 0 to 11; 10 and 11 are January and February, for which the year
  // goes up by one below.
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<OdInt64>(yoe) + era * 400 + (m <= 2);
}
