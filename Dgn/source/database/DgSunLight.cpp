/*
 * Works out where the sun stands for a drawing and hands the lighting updates over to installed
 * hooks. Solar settings are copied out of the design file header, their packed date word is
 * unpacked and brought to universal time, and a low-precision solar orbit then gives right
 * ascension, declination, azimuth and altitude, which end as a unit vector in drawing axes. The
 * numeric functions keep no state; the database members at the end do nothing unless a hook is
 * set.
 */
#include "database/DgSunLight.h"

#include "database/DgDatabase.h"
#include "database/DgDatabaseHooks.h"
#include "OdGeMatrix3d.h"

#include <cmath>

#include "OdError.h"
#include "elements/DgRecordOnlyElements.h"

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;

// Takes its angle by value so that expressions can be passed; odDgNormalizeAngle changes its
// argument in place.
double normalized(double a)
{
  return odDgNormalizeAngle(a);
}

// The Julian day number of a Gregorian date (Fliegel and Van Flandern),
// in integer arithmetic that truncates towards zero.
long julianDay(long year, long month, long day)
{
  // -1 for January and February, 0 from March on, which counts those two months with the year
  // before. This relies on division truncating towards zero: (1 - 14) / 12 is -1, (3 - 14) / 12 is
  // 0. For 1 January 2000 the result is 2451545.
  const long a = (month - 14) / 12;
  return day - 32075 + 1461 * (year + 4800 + a) / 4 + 367 * (month - 2 - a * 12) / 12 -
         3 * ((year + 4900 + a) / 100) / 4;
}

OdGeVector3d rotated(const OdGeVector3d& v, double angle, int axis)
{
  const double c = std::cos(angle), s = std::sin(angle);
  if (axis == 1)   // about Y
    return OdGeVector3d(c * v.x + s * v.z, v.y, -s * v.x + c * v.z);
  return OdGeVector3d(c * v.x - s * v.y, s * v.x + c * v.y, v.z);   // about Z
}

OdGeVector3d cross(const OdGeVector3d& a, const OdGeVector3d& b)
{
  return OdGeVector3d(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

double length(const OdGeVector3d& v)
{
  return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
} // namespace

double odDgNormalizeAngle(double& angle)
{
  // An infinite angle would never leave the loops below, so non-finite values come back unchanged.
  if (std::isfinite(angle))
  {
    while (angle < 0.0)
      angle += 2.0 * kPi;
    while (angle > 2.0 * kPi)
      angle -= 2.0 * kPi;
  }
  return angle;
}

OdDgSolarSettings OdDgSolarSettings::fromHeader(const OdDgHeaderSettings& h)
{
  OdDgSolarSettings s;
  s.dateTimeWord = static_cast<OdUInt32>(h.getSolarDateTimeWord());
  s.year = h.getSolarYear();
  s.gmtOffset = h.getSolarGmtOffset();
  s.latitude = h.getSolarLatitude();
  s.longitude = h.getSolarLongitude();
  s.northAngle = h.getNorthAngle();
  return s;
}

void odDgSolarUniversalTime(const OdDgSolarSettings& s, int& hour, int& minute)
{
  // The word holds the day in bits 0 to 7, the hour in 8 to 15, the minute in 16 to 23, month - 1
  // in 24 to 27, and the afternoon and daylight-saving flags in 28 and 29.
  hour = static_cast<int>((s.dateTimeWord >> 8) & 0xFF);
  minute = static_cast<int>((s.dateTimeWord >> 16) & 0xFF);
  if (s.dateTimeWord & (1u << 28))
    hour += 12;
  const double t = s.gmtOffset;
  if (std::fabs(t) > 1e-10 && std::fabs(t) < 32768.0)
  {
    // The offset is split so that both parts carry its sign: -3.5 gives -3 hours and -30 minutes,
    // so 10:00 local becomes 13:30. The results are not wrapped into a day.
    const int whole = static_cast<OdInt16>(static_cast<int>(t));
    int minutes = static_cast<int>(std::fabs(t - whole) * 60.0);
    if (t < 0)
      minutes = -minutes;
    hour -= whole;
    minute -= minutes;
  }
  if (s.dateTimeWord & (1u << 29))
    hour -= 1;
}

OdGeVector3d odDgComputeSunDirection(const OdDgSolarSettings& s)
{
  const long month = static_cast<long>((s.dateTimeWord >> 24) & 0x0F) + 1;
  const long day = static_cast<long>(s.dateTimeWord & 0xFF);
  const long year = static_cast<OdInt16>(s.year);
  if (month < 1 || month > 12 || day < 1 || day > 31 || year <= 0)
    throw OdError(eOutOfRange, OdString("The solar date of the drawing is not a date"));
  const long j = julianDay(year, month, day);
  int hour = 0, minute = 0;
  odDgSolarUniversalTime(s, hour, minute);

  const double phi = (s.latitude.degrees + s.latitude.minutes / 60.0 + s.latitude.seconds / 3600.0) * kDeg;
  const double lambda = s.longitude.degrees + s.longitude.minutes / 60.0 + s.longitude.seconds / 3600.0;
  const double north = s.northAngle * kDeg + kPi / 2.0;

  // The day number ends in .5, so this rounds it away from zero to a whole day: 1.5 becomes 2.
  const double d0 = static_cast<double>(j) - 2451543.5;
  const double d = d0 > 0 ? std::trunc(d0) + 1.0 : std::trunc(d0) - 1.0;

  const double w = (282.9404 + 4.70935e-5 * d) * kDeg;
  const double e = 0.016709 - 1.151e-9 * d;
  const double M = normalized((356.047 + 0.9856002585 * d) * kDeg);
  const double eps = (23.4393 - 3.563e-7 * d) * kDeg;
  const double L = normalized(w + M);

  // One correction step for Kepler's equation, without iteration; the orbit's eccentricity of
  // about 0.0167 keeps the remaining error small.
  const double E = M + e * std::sin(M) * (1.0 + e * std::cos(M));
  const double x = std::cos(E) - e;
  const double y = std::sin(E) * std::sqrt(1.0 - e * e);
  const double r = std::sqrt(x * x + y * y);
  const double v = std::atan2(y, x);
  const double l = normalized(v + w);

  const double xe = r * std::cos(l);
  const double ye = r * std::sin(l) * std::cos(eps);
  const double ze = r * std::sin(l) * std::sin(eps);
  const double ra = std::atan2(ye, xe) / kDeg / 15.0;
  const double dec = std::atan2(ze, std::sqrt(xe * xe + ye * ye));

  const double gmst0 = (L / kDeg + 180.0) / 15.0;
  const double ut = hour + minute / 60.0;
  // Sidereal time in hours, with longitude east positive at 15 degrees an hour. It may pass 24 or
  // fall below 0, as the hour angle is used only through sine and cosine.
  const double lst = gmst0 + ut + lambda / 15.0;
  const double ha = (lst - ra) * 15.0 * kDeg;

  const double hx = std::cos(ha) * std::cos(dec);
  const double hy = std::sin(ha) * std::cos(dec);
  const double hz = std::sin(dec);
  const double xh = hx * std::sin(phi) - hz * std::cos(phi);
  const double yh = hy;
  const double zh = hx * std::cos(phi) + hz * std::sin(phi);
  // The half turn makes the azimuth count from north through east: a sun on the meridian south of
  // the zenith gets 180 degrees.
  const double azimuth = std::atan2(yh, xh) + kPi;
  const double altitude = std::atan2(zh, std::sqrt(xh * xh + yh * yh));

  // Tilts the X axis up by the altitude, then turns it clockwise from north. With a north angle of
  // 0, north is +Y, so an azimuth of 90 degrees ends on +X.
  return rotated(rotated(OdGeVector3d(1, 0, 0), -altitude, 1), north - azimuth, 2);
}

void odDgDistantLightAxes(const OdGeVector3d& direction, OdGeVector3d& x, OdGeVector3d& y, OdGeVector3d& z)
{
  x = length(direction) <= 1e-10 ? OdGeVector3d(1, 0, 0) : direction;
  // Expects a direction of unit length. A vertical one has no usable cross product with the Z
  // axis, so Y is fixed instead.
  if (std::fabs(std::fabs(x.z) - 1.0) > 1e-10)
  {
    y = cross(x, OdGeVector3d(0, 0, 1));
    const double n = length(y);
    y = OdGeVector3d(y.x / n, y.y / n, y.z / n);
  }
  else
    y = OdGeVector3d(0, 1, 0);
  z = cross(y, x);
  const double n = length(z);
  z = n <= 1e-10 ? OdGeVector3d(0, 0, 1) : OdGeVector3d(z.x / n, z.y / n, z.z / n);
}

OdDgHeaderSettings odDgLoadedHeaderSettings(const OdDgDatabase* db)
{
  const OdDgElementPtr header = db ? db->getDesignFileHeader() : OdDgElementPtr();
  return OdDgHeaderSettings(dynamic_cast<OdDgDesignFileHeader*>(header.get()));
}

void OdDgDatabase::updateSunLight(bool recompute)
{
  // Runs only with a hook installed and an element in the first default slot.
  if (auto update = odDgDatabaseHooks().updateSunLight)
    if (m_defaultElements[0].get())
      update(*this, *m_defaultElements[0], recompute);
}

void OdDgDatabase::updateViewLights()
{
  if (auto update = odDgDatabaseHooks().updateViewLights)
    update(*this);
}
