#include "geometry/DgConeRecord.h"

#include <algorithm>
#include <cmath>

using namespace OdDgArcGeometry;

bool ECone::read(const OdDgElement& element)
{
  OdDgByteArray bytes;
  if (!fieldBytes(element, 23, kFieldSize, bytes))
    return false;
  OdByteReader r(bytes.data(), bytes.size());
  readFields(r);
  return true;
}

OdResult ECone::write(OdDgElement& element) const
{
  if (element.getElementType() != 23)
    return eInvalidInput;
  return writeFieldBytes(element, toBytes());
}

unsigned odDgConeSegments(double r, double dev, int regenType, bool fortyForExtents)
{
  // A deviation far below the radius (a huge cone, a tiny deviation) would
  // ask for more segments than any display resolves.
  constexpr double kMaxSegments = 4096.0;
  r = std::fabs(r);
  if (r != 0.0 && dev <= r && std::fabs(dev) > kZero && std::isfinite(r) && std::isfinite(dev))
  {
    const double step = std::acos(1.0 - dev / r);
    const double n = step > 0.0 ? std::ceil(OdPI / step) + 1.0 : kMaxSegments;
    return static_cast<unsigned>(std::min(std::max(n, 3.0), kMaxSegments));
  }
  if (regenType == 5 || (fortyForExtents && regenType == 7))
    return 40;
  return std::fabs(dev) > kZero ? 4 : 40;
}
