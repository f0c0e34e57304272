// The diameter kinds drawn like linear dimensions: across the circle,
// parallel to an axis the projection mode chooses, and seen from the side
// with the witness lines along the plane normal.
#include <cmath>

#include "dimensions/DgDimDraw.h"
#include "dimensions/DgDimension.h"
#include "OdGiDrawable.h"

using namespace dgdim;

namespace
{
using namespace vec;

OdGeVector3d onPlane(const OdGeVector3d& v, const OdGeVector3d& normal) { return v - v.dotProduct(normal) * normal; }

// An angle between two directions taken to the nearer of a line's two
// senses: 0 to pi/2.
double folded(double a) { return a <= kPi / 2 ? a : kPi - a; }

// The axes, diameter ends, side and distance of the dimension line.
struct ParallelLayout
{
  OdGeVector3d x, y, side;
  OdGePoint3d e1, e2;
  double distance = 0.0;
};

// The view or world axes (projection modes 0 and 1): the dimension line
// runs along the axis the text point lies nearer to across the circle.
ParallelLayout axisLayout(const KindDrawFrame& frame, OdUInt32 mode, const CDGDimensionPoint& p1,
                          const CDGDimensionPoint& p2, const OdGePoint3d& p0, double radius, OdGeVector3d d)
{
  const OdGeVector3d N = frame.normal();
  double R = isRelative(p1) ? p1.getPoint().asVector().length() : radius;
  OdGePoint3d P2 = p2.getPoint();
  OdGeVector3d A2, B2, A3, B3;
  if (isRelative(p2))
  {
    d = unitOr(p2.getPoint().asVector(), frame.xAxis());
    P2 = p0 + p2.getPoint().asVector();
    A2 = A3 = OdGeVector3d::kXAxis;
    B2 = B3 = OdGeVector3d::kYAxis;
  }
  else
  {
    OdGeVector3d a = OdGeVector3d::kXAxis, b = OdGeVector3d::kYAxis;
    if (mode == 0)
    {
      a = frame.view().rotateVector(a);
      b = frame.view().rotateVector(b);
    }
    a = onPlane(a, N);
    b = onPlane(b, N);
    if (a.length() <= kZero || b.length() <= kZero)
    {
      a = frame.xAxis();
      b = frame.yAxis();
    }
    a = unitOr(a, frame.xAxis());
    b = unitOr(b, frame.yAxis());
    A2 = a;
    B2 = turned(a, kPi / 2, N);
    B3 = b;
    A3 = turned(b, -kPi / 2, N);
  }
  const OdGeVector3d W1 = unitOr(A2 + B2, turned(OdGeVector3d::kXAxis, kPi / 4, N));
  const OdGeVector3d W2 = unitOr(A3 + B3, W1);
  const double a1 = folded(d.angleTo(A2)), a2 = folded(d.angleTo(B3));
  const double a3 = folded(d.angleTo(W1)), a4 = folded(d.angleTo(W2));

  ParallelLayout out;
  if (a2 > a1)
  {
    out.x = A2;
    out.y = B2;
    out.e1 = p0 - R * out.y;
    out.e2 = p0 + R * out.y;
    out.side = d.angleTo(out.x) <= d.angleTo(-out.x) ? out.x : -out.x;
  }
  else
  {
    out.x = a4 > a3 ? A2 : A3;
    out.y = a4 > a3 ? B2 : B3;
    out.e1 = p0 - R * out.x;
    out.e2 = p0 + R * out.x;
    out.side = d.angleTo(out.y) <= d.angleTo(-out.y) ? out.y : -out.y;
  }
  // The distance of the text point from the diameter's line.
  const OdGeVector3d e = unitOr(out.e2 - out.e1, OdGeVector3d::kXAxis);
  const OdGeVector3d p = unitOr(P2 - out.e1, OdGeVector3d::kYAxis);
  out.distance = P2.distanceTo(out.e1) * std::sin(e.angleTo(p));
  return out;
}

// Projection modes 2 and 3: the dimension line is perpendicular to the
// direction from the centre to the text point, at the text point.
ParallelLayout normalLayout(const KindDrawFrame& frame, const CDGDimensionPoint& p1, const CDGDimensionPoint& p2,
                            const OdGePoint3d& p0, double radius)
{
  const OdGeVector3d N = frame.normal();
  const double R = isRelative(p1) ? p1.getPoint().asVector().length() : radius;
  const OdGePoint3d P2 = isRelative(p2) ? p0 + p2.getPoint().asVector() : p2.getPoint();
  ParallelLayout out;
  const OdGeVector3d U = P2 - p0;
  out.distance = U.length();
  // A text point on the centre gives no direction: the dimension's x axis
  // stands in, so the diameter itself is dimensioned.
  out.side = unitOr(U, frame.xAxis());
  frame.textAxes(N, out.x, out.y);
  const OdGeVector3d D = unitOr(turned(out.side, kPi / 2, N), frame.yAxis());
  const bool along = out.x.angleTo(D) < kPi / 2;
  out.e1 = along ? p0 - R * D : p0 + R * D;
  out.e2 = along ? p0 + R * D : p0 - R * D;
  return out;
}
} // namespace

bool OdDgDimension::drawDiameterParallel(const EDimension& given, OdGiWorldDraw* wd) const
{
  if (!wd || !KindDrawFrame::hasPoints(given, 3))
    return true;
  const KindDrawFrame frame(*this, given, wd);
  const EDimension& record = frame.record();
  const auto& points = record.points();
  const OdGePoint3d P0 = points[0]->getPoint();
  const CDGDimensionPoint& p1 = *points[1];
  const CDGDimensionPoint& p2 = *points[2];
  const double R = P0.distanceTo(p1.getPoint());
  const OdGeVector3d d = unitOr(p2.getPoint() - P0, frame.xAxis());
  const OdGeVector3d N = frame.normal();
  const OdUInt32 mode = flagBits(record, 12, 3);
  const ParallelLayout lay = mode <= 1 ? axisLayout(frame, mode, p1, p2, P0, R, d) : normalLayout(frame, p1, p2, P0, R);
  const double diameterRadius = isRelative(p1) ? p1.getPoint().asVector().length() : R;

  // Each witness line ends half a text height beyond the dimension line.
  const OdGeVector3d w = (record.fixedPart().textHeight * 0.5 + lay.distance) * lay.side;
  if (!noWitnessLine(*points[0]))
    frame.drawLine(lay.e1, lay.e1 + w);
  if (!noWitnessLine(p1))
    frame.drawLine(lay.e2, lay.e2 + w);

  const OdDgDimTextDrawHolder text = frame.pointZeroText(2 * diameterRadius);
  // The line runs with its side vector on its left about the normal.
  OdGePoint3d Q1 = lay.e1 + lay.distance * lay.side, Q2 = lay.e2 + lay.distance * lay.side;
  const OdGeVector3d t = turned(unitOr(Q2 - Q1, OdGeVector3d::kXAxis), kPi / 2, N);
  if (t.angleTo(lay.side) > kPi / 2)
    std::swap(Q1, Q2);
  frame.drawSegment(text, Q1, Q2, N, lay.side, lay.x, lay.y);
  frame.drawCenterMark(P0, lay.x, lay.y);
  return true;
}

bool OdDgDimension::drawDiameterPerpendicular(const EDimension& given, OdGiWorldDraw* wd) const
{
  if (!wd || !KindDrawFrame::hasPoints(given, 3))
    return true;
  const KindDrawFrame frame(*this, given, wd);
  const EDimension& record = frame.record();
  const auto& points = record.points();
  // This kind reads its points as stored, relative or not.
  const OdGePoint3d P0 = points[0]->getPoint();
  const OdGePoint3d P1 = points[1]->getPoint();
  const OdGePoint3d P2 = points[2]->getPoint();
  const double R = P0.distanceTo(P1);
  const OdGeVector3d N = frame.normal();
  // A text point on the normal through the centre leaves the diameter no
  // direction in the plane: it is drawn along the normal itself.
  const OdGeVector3d t = unitOr(onPlane(P2 - P0, N), N);
  const OdGePoint3d E1 = P0 + R * t, E2 = P0 - R * t;
  const double q = P2.distanceTo(P0);
  const OdGeVector3d d = unitOr(P2 - P0, OdGeVector3d::kXAxis);
  const double h = std::cos(d.angleTo(N)) * q;
  const double s = h >= 0.0 ? 1.0 : -1.0;

  const OdDgDimTextDrawHolder text = frame.pointZeroText(2 * R);
  // The witness lines start beyond the dimension line and stop short of
  // the circle's plane, on the text point's side.
  const double g = distance(record, 0), k = distance(record, 1);
  if (!noWitnessLine(*points[1]))
    frame.drawLine(E1 + (h + s * k) * N, E1 + s * g * N);
  if (!noWitnessLine(*points[2]))
    frame.drawLine(E2 + (h + s * k) * N, E2 + s * g * N);

  OdGeVector3d X, Y;
  frame.textAxes(N, X, Y);
  const OdGePoint3d S = E1 + h * N, E = E2 + h * N;
  const OdGeVector3d D = turned(unitOr(E - S, OdGeVector3d::kXAxis), kPi / 2, N);
  frame.drawSegment(text, S, E, N, D, X, Y);
  frame.drawCenterMark(P0, frame.xAxis(), frame.yAxis());
  return true;
}
