// OdTimeStamp: a date and time of day, kept as a Julian day number and the
// milliseconds past midnight (32 bits each). The zero time stamp is day 0,
// millisecond 0. The stamp itself carries no zone: whether it holds local or
// universal time is up to the caller; the conversions below use the zone
// rules of the C library (TZ).
#pragma once

#include "OdPlatformTypes.h"
#include "OdString.h"

class OdTimeStamp
{
public:
  enum InitialValue
  {
    kInitZero = 0,
    kInitLocalTime = 1,
    kInitUniversalTime = 2,
    kInitUniversalTimeMidnight = 3
  };

  OdTimeStamp() = default;                                 // zero
  explicit OdTimeStamp(InitialValue init);
  // Gregorian date and time of day; values outside their ranges throw
  // OdError(eOutOfRange) (month 1-12, day 1-31, hour 0-23, minute and
  // second 0-59, millisecond 0-999).
  OdTimeStamp(short month, short day, short year,
              short hour = 0, short minute = 0, short second = 0, short millisecond = 0);

  // Raw form.
  OdUInt32 julianDay() const { return m_julianDay; }
  OdUInt32 msecsPastMidnight() const { return m_msec; }
  void setJulianDay(OdUInt32 day) { m_julianDay = day; }
  // Values of a whole day or more carry over into the day number.
  void setMsecsPastMidnight(OdUInt32 msec);
  void setJulianDate(OdUInt32 day, OdUInt32 msec) { m_julianDay = day; setMsecsPastMidnight(msec); }
  // Milliseconds since Julian day 0, one number for ordering and arithmetic.
  OdInt64 packedValue() const { return OdInt64(m_julianDay) * kMsecPerDay + m_msec; }
  void setPackedValue(OdInt64 msecs);              // negative values throw eOutOfRange
  bool isZero() const { return m_julianDay == 0 && m_msec == 0; }
  void setToZero() { m_julianDay = 0; m_msec = 0; }

  // Calendar parts (proleptic Gregorian calendar).
  void getDate(short& month, short& day, short& year) const;
  void setDate(short month, short day, short year);        // throws eOutOfRange like the constructor
  short month() const;
  short day() const;
  short year() const;
  void setMonth(short month);
  void setDay(short day);
  void setYear(short year);
  void getTime(short& hour, short& minute, short& second, short& millisecond) const;
  void setTime(short hour, short minute, short second, short millisecond);
  short hour() const;
  short minute() const;
  short second() const;
  short millisecond() const;
  void setHour(short hour);
  void setMinute(short minute);
  void setSecond(short second);
  void setMillisecond(short millisecond);

  // Now.
  void getLocalTime();
  void getUniversalTime();
  // Zone conversions of the stamp itself (daylight saving included).
  void localToUniversal();
  void universalToLocal();

  // Seconds since 1970-01-01 00:00 of the same zone, the fraction dropped
  // towards minus infinity (negative before 1970).
  OdInt64 secondsSince1970() const;
  void setSecondsSince1970(OdInt64 seconds, OdUInt32 millisecond = 0);
  // Windows file time: 100-nanosecond ticks since 1601-01-01 00:00.
  OdUInt64 fileTime() const;
  void setFileTime(OdUInt64 ticks);

  // The stamp printed with a strftime format (wide); at most 255 characters.
  OdString strftime(const OdChar* format) const;
  // "Mon Jan 01 00:00:00 2024"-style text, as the C library's asctime prints it.
  OdString ctime() const;

  bool operator==(const OdTimeStamp& o) const { return packedValue() == o.packedValue(); }
  bool operator!=(const OdTimeStamp& o) const { return !(*this == o); }
  bool operator<(const OdTimeStamp& o) const { return packedValue() < o.packedValue(); }
  bool operator>(const OdTimeStamp& o) const { return o < *this; }
  bool operator<=(const OdTimeStamp& o) const { return !(o < *this); }
  bool operator>=(const OdTimeStamp& o) const { return !(*this < o); }
  // Durations are time stamps too (day count plus milliseconds).
  OdTimeStamp& operator+=(const OdTimeStamp& d);
  OdTimeStamp& operator-=(const OdTimeStamp& d);           // results before day 0 throw eOutOfRange
  OdTimeStamp operator+(const OdTimeStamp& d) const { OdTimeStamp t(*this); return t += d; }
  OdTimeStamp operator-(const OdTimeStamp& d) const { OdTimeStamp t(*this); return t -= d; }

  static constexpr OdInt64 kMsecPerDay = 86400000;
  // Julian day number of 1970-01-01.
  static constexpr OdUInt32 kJulianDay1970 = 2440588;

private:
  OdUInt32 m_julianDay = 0;
  OdUInt32 m_msec = 0;
};

// Days from 1970-01-01 in the proleptic Gregorian calendar, and back (any
// year, negative ones included).
OdInt64 odDaysFromCivil(OdInt64 year, unsigned month, unsigned day);
void odCivilFromDays(OdInt64 days, OdInt64& year, unsigned& month, unsigned& day);
