#include "DegreeFactor.h"
#include "PointPolygon.h"

#include <cmath>

namespace {

// The degree factor the existing output was computed with (not pi/180 in full).

} // namespace

void polarPoint(double& x, double& y, double centreX, double centreY, double distance, double angleDegrees)
{
  const double a = angleDegrees * kDegreeFactor;
  x = centreX + distance * std::cos(a);
  y = centreY + distance * std::sin(a);
}

void pointOnCircle(double centreX, double centreY, double radius, double angleDegrees, double& x, double& y)
{
  polarPoint(x, y, centreX, centreY, radius, angleDegrees);
}

namespace {

// The even-odd test over any vertex list; xOf and yOf read one vertex.
template <class List, class X, class Y>
bool evenOddInside(const List& vertices, size_t n, X xOf, Y yOf, double x, double y)
{
  if (n == 0)
    return false;
  double minX = xOf(vertices, 0), maxX = minX, minY = yOf(vertices, 0), maxY = minY;
  for (size_t i = 1; i < n; ++i) {
    minX = std::fmin(minX, xOf(vertices, i));
    maxX = std::fmax(maxX, xOf(vertices, i));
    minY = std::fmin(minY, yOf(vertices, i));
    maxY = std::fmax(maxY, yOf(vertices, i));
  }
  if (x < minX || x > maxX || y < minY || y > maxY)
    return false;
  bool inside = false;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const double xi = xOf(vertices, i), yi = yOf(vertices, i);
    const double xj = xOf(vertices, j), yj = yOf(vertices, j);
    // The y test guarantees yi != yj, so the division is safe.
    if ((yi > y) != (yj > y) && x < xi + (xj - xi) * (y - yi) / (yj - yi))
      inside = !inside;
  }
  return inside;
}

template <class Array>
bool sdkArrayInside(const Array& vertices, double x, double y)
{
  return evenOddInside(
      vertices, size_t(vertices.size()),
      [](const Array& v, size_t i) { return v[typename Array::size_type(i)].x; },
      [](const Array& v, size_t i) { return v[typename Array::size_type(i)].y; }, x, y);
}

} // namespace

bool pointInPolygon(const PolygonPoints& vertices, double x, double y)
{
  return evenOddInside(
      vertices, vertices.size(), [](const PolygonPoints& v, size_t i) { return v[i].first; },
      [](const PolygonPoints& v, size_t i) { return v[i].second; }, x, y);
}

bool pointInPolygon(const OdGePoint2dArray& vertices, double x, double y)
{
  return sdkArrayInside(vertices, x, y);
}

bool pointInPolygon(const OdGePoint3dArray& vertices, double x, double y)
{
  return sdkArrayInside(vertices, x, y);
}

bool pointInPolygonOrOnVertex(const OdGePoint3dArray& vertices, const OdGePoint3d& point)
{
  for (const OdGePoint3d& v : vertices)
    if (v.distanceTo(point) < 0.01)
      return true;
  return pointInPolygon(vertices, point.x, point.y);
}
