#include "Circle.h"

#include <cmath>

namespace
{
constexpr double kTolX = 1e-9;
constexpr double kTolY = 1e-7;
} // namespace

Circle::Circle(const OdGePoint2d& a, const OdGePoint2d& b, const OdGePoint2d& c)
{
  // The slope form of the fit divides by the x steps, so try the orders until
  // one has no vertical chord where the formula needs a slope.
  const OdGePoint2d* orders[6][3] = {{&a, &b, &c}, {&a, &c, &b}, {&b, &a, &c},
                                     {&b, &c, &a}, {&c, &b, &a}, {&c, &a, &b}};
  for (const auto& o : orders)
  {
    if (acceptedOrder(*o[0], *o[1], *o[2]))
    {
      fit(*o[0], *o[1], *o[2]);
      return;
    }
  }
}

bool Circle::acceptedOrder(const OdGePoint2d& p1, const OdGePoint2d& p2, const OdGePoint2d& p3)
{
  const double dya = p2.y - p1.y, dxa = p2.x - p1.x, dyb = p3.y - p2.y, dxb = p3.x - p2.x;
  if (std::fabs(dxa) <= kTolX && std::fabs(dyb) <= kTolX)
    return true;
  if (std::fabs(dya) <= kTolY || std::fabs(dyb) <= kTolY || std::fabs(dxa) <= kTolX || std::fabs(dxb) <= kTolX)
    return false;
  return true;
}

void Circle::fit(const OdGePoint2d& p1, const OdGePoint2d& p2, const OdGePoint2d& p3)
{
  const double dya = p2.y - p1.y, dxa = p2.x - p1.x, dyb = p3.y - p2.y, dxb = p3.x - p2.x;
  double cx, cy;
  if (std::fabs(dxa) <= kTolX && std::fabs(dyb) <= kTolX)
  {
    // A right angle at p2: the centre is the middle of the hypotenuse.
    cx = 0.5 * (p2.x + p3.x);
    cy = 0.5 * (p1.y + p2.y);
  }
  else
  {
    const double sa = dya / dxa, sb = dyb / dxb;
    if (std::fabs(sa - sb) <= kTolX)
      return; // collinear
    cx = (sa * sb * (p1.y - p3.y) + sb * (p1.x + p2.x) - sa * (p2.x + p3.x)) / (2.0 * (sb - sa));
    cy = -(cx - (p1.x + p2.x) / 2.0) / sa + (p1.y + p2.y) / 2.0;
  }
  const double r = std::sqrt((cx - p1.x) * (cx - p1.x) + (cy - p1.y) * (cy - p1.y));
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r) || !(r > 0.0))
    return;
  m_center = OdGePoint2d(cx, cy);
  m_radius = r;
  m_startAngle = std::atan2(cy - p1.y, cx - p1.x);
  m_endAngle = std::atan2(cy - p3.y, cx - p3.x);
}
