/*
 * Converts a cone element into surfaces, edge curves and the loops that tie them together. The
 * entry method checks the element, compares its local Z with the centre line and picks a builder:
 * parallel with equal radii gives a cylinder, parallel with different radii a cone, not parallel a
 * NURBS surface. Each builder appends its edges to the caller's data, refers to them by index from
 * the coedges and appends its complex last. The tests that can return false come before the first
 * append, so a false result leaves the data as it was.
 */
#include "geometry/DgConeBrep.h"

#include <cmath>

#include "geometry/DgArcGeometry.h"
#include "OdError.h"
#include "OdGeCircArc3d.h"
#include "OdGeEllipArc3d.h"
#include "OdGeLineSeg2d.h"
#include "OdGeLineSeg3d.h"
#include "OdGeNurbCurve2d.h"
#include "OdGeNurbCurve3d.h"
#include "geometry/DgArcElements.h"

RX_CONS_DEFINE_MEMBERS(OdDgConeBrepBuilderInitialDataPE, OdDgBrepBuilderInitialDataPE, OdDgConeBrepBuilderInitialDataPE)

using OdDgArcGeometry::kZero;

namespace
{
OdDgBrepSurface plane(const OdGePoint3d& origin, const OdGeVector3d& normal)
{
  OdDgBrepSurface s;
  s.kind = OdDgBrepSurface::kPlane;
  s.origin = origin;
  s.axis = normal;
  return s;
}

// Takes ownership of the curve. The index returned counts the edges already in the data, so
// coedges must use it rather than assume that numbering starts at 0.
int addEdge(OdDgBrepBuilderInitialData& data, OdGeCurve3d* curve)
{
  data.edges.emplace_back(std::shared_ptr<OdGeCurve3d>(curve));
  return static_cast<int>(data.edges.size() - 1);
}

// Takes ownership of the parameter curve, if there is one. A negative edge would wrap to a huge
// unsigned index, so callers test for -1 first.
OdDgBrepCoedge coedge(int edge, bool reversed, OdGeNurbCurve2d* param = nullptr)
{
  OdDgBrepCoedge c;
  c.edge = static_cast<OdUInt32>(edge);
  c.reversed = reversed;
  c.paramCurve.reset(param);
  return c;
}

OdDgBrepFace face(const OdDgBrepSurface& surface, std::vector<std::vector<OdDgBrepCoedge>> loops)
{
  OdDgBrepFace f;
  f.surface = surface;
  for (std::vector<OdDgBrepCoedge>& l : loops)
    f.loops.push_back(OdDgBrepLoop{std::move(l)});
  return f;
}

OdGeNurbCurve2d* makeLinearNurbCurve(const OdGePoint2d& a, const OdGePoint2d& b)
{
  return new OdGeNurbCurve2d(OdGeLineSeg2d(a, b));
}
} // namespace

// The two circles turn in opposite senses, because the second is built about the negated axis.
// With axis Z and x along X, circle 1 starts toward Y and circle 2 toward -Y. This lets the side
// use both edges unreversed.
bool odDgConeBuildCylinderBrepData(const OdGePoint3d& c1, const OdGePoint3d& c2, const OdGeVector3d& axis,
                                   const OdGeVector3d& x, bool caps, OdDgBrepBuilderInitialData& data, double radius)
{
  OdDgBrepSurface side;
  side.kind = OdDgBrepSurface::kCylinder;
  side.origin = c1;
  side.axis = axis;
  side.refAxis = x;
  side.radius = radius;
  const int e0 = addEdge(data, new OdGeEllipArc3d(OdDgArcGeometry::makeEllipArc(c1, x, axis.crossProduct(x), radius,
                                                                                 radius, 0.0, Od2PI)));
  const int e1 = addEdge(data, new OdGeEllipArc3d(OdDgArcGeometry::makeEllipArc(c2, x, (-axis).crossProduct(x),
                                                                                 radius, radius, 0.0, Od2PI)));
  OdDgBrepShell shell;
  // Two loops of one closed edge each; the side needs no seam edge.
  shell.faces.push_back(face(side, {{coedge(e0, false)}, {coedge(e1, false)}}));
  if (caps)
  {
    // Each cap faces away from the other centre and runs its circle against the side's direction,
    // which makes the loop turn about the cap's own normal.
    shell.faces.push_back(face(plane(c1, -axis), {{coedge(e0, true)}}));
    shell.faces.push_back(face(plane(c2, axis), {{coedge(e1, true)}}));
  }
  data.complexes.push_back({shell});
  return true;
}

bool odDgConeBuildTruncatedConeBrepData(const OdGePoint3d& c1, const OdGePoint3d& c2, const OdGeVector3d& axisIn,
                                        const OdGeVector3d& xIn, bool caps, OdDgBrepBuilderInitialData& data,
                                        double radius1, double radius2)
{
  // The base is the end with the larger radius; the axis runs from it to
  // the top.
  OdGePoint3d base = c1, top = c2;
  double rBase = radius1, rTop = radius2;
  OdGeVector3d axis = axisIn, x = xIn;
  // With radii 2 and 5 the ends swap: the base becomes c2 with radius 5. Negating both axis and x
  // leaves their cross product unchanged.
  if (radius1 < radius2)
  {
    std::swap(base, top);
    std::swap(rBase, rTop);
    axis = -axis;
    x = -x;
  }
  if (axis.isZeroLength() || base.isEqualTo(top))
    return false;
  // The swap above keeps this angle from being negative. Radii 5 and 2 at a height of 3 give
  // atan2(3, 3), 45 degrees.
  const double half = std::atan2(rBase - rTop, base.distanceTo(top));
  OdDgBrepSurface side;
  side.kind = OdDgBrepSurface::kCone;
  side.origin = base;
  // The surface's axis points from top to base, the way the radius grows, against the local axis
  // used for the edges.
  side.axis = -axis;
  side.refAxis = x;
  side.radius = rBase;
  side.cosHalfAngle = std::cos(half);
  side.sinHalfAngle = std::sin(half);
  const int e0 = addEdge(data, new OdGeEllipArc3d(OdDgArcGeometry::makeEllipArc(base, x, axis.crossProduct(x), rBase,
                                                                                 rBase, 0.0, Od2PI)));
  const bool topCircle = std::fabs(rTop) > kZero;
  // At an apex the edge shrinks to a zero-length segment, so the side still has its second loop;
  // only the cap is left out there.
  const int e1 = topCircle ? addEdge(data, new OdGeEllipArc3d(OdDgArcGeometry::makeEllipArc(
                                               top, x, (-axis).crossProduct(x), rTop, rTop, 0.0, Od2PI)))
                           : addEdge(data, new OdGeLineSeg3d(top, top));
  OdDgBrepShell shell;
  shell.faces.push_back(face(side, {{coedge(e0, false)}, {coedge(e1, false)}}));
  if (caps)
  {
    shell.faces.push_back(face(plane(base, -axis), {{coedge(e0, true)}}));
    if (topCircle)
      shell.faces.push_back(face(plane(top, axis), {{coedge(e1, true)}}));
  }
  data.complexes.push_back({shell});
  return true;
}

// Joins the NURBS forms of the end circles by straight rules. Poles are paired by index, so both
// ends must agree in degree, rationality and pole count.
bool odDgConeBuildObliqueConeBrepData(const OdDgCone& cone, OdDgBrepBuilderInitialData& data)
{
  const OdGeQuaternion q = cone.getRotation();
  OdGeVector3d x, y, z;
  OdDgArcGeometry::quaternionRows(q, x, y, z);
  const OdGePoint3d c[2] = {cone.getCenter1(), cone.getCenter2()};
  const double r[2] = {cone.getRadius1(), cone.getRadius2()};
  bool present[2];
  int degree[2] = {0, 0};
  bool rational[2] = {false, false};
  OdGeKnotVector knots[2];
  OdGePoint3dArray poles[2];
  OdGeDoubleArray weights[2];
  for (int k = 0; k < 2; ++k)
  {
    present[k] = std::fabs(r[k]) > kZero;
    if (!present[k])
      continue;
    // The circle about -Z from the reference X, through the elliptical arc.
    const OdGeEllipArc3d circle = OdDgArcGeometry::makeEllipArc(c[k], x, (-z).crossProduct(x), r[k], r[k], 0.0, Od2PI);
    const OdGeNurbCurve3d nurbs(circle);
    bool periodic = false;
    nurbs.getDefinitionData(degree[k], rational[k], periodic, knots[k], poles[k], weights[k]);
  }
  if (!present[0] && !present[1])
    return false;
  if (present[0] && present[1] &&
      (degree[0] != degree[1] || rational[0] != rational[1] || poles[0].size() != poles[1].size() ||
       knots[0].length() != knots[1].length()))
    return false;
  // The end that has a circle supplies the degree, knots and weights; circle 1 is preferred when
  // both exist.
  const int from = present[0] ? 0 : 1;
  for (int k = 0; k < 2; ++k)
    if (!present[k])
    {
      // An apex: as many poles as the other end, all at its centre.
      degree[k] = degree[from];
      rational[k] = rational[from];
      knots[k] = knots[from];
      weights[k] = weights[from];
      poles[k].clear();
      for (unsigned i = 0; i < poles[from].size(); ++i)
        poles[k].append(c[k]);
    }
  const int degreeU = degree[from];
  const bool isRational = rational[from];
  // U knots re-ranged to [0, 1].
  const OdGeKnotVector& k0 = knots[from];
  // The loop's parameter curves span 0 to 1, so the surface's knots must too. In a range of 0 to 2
  // pi, pi becomes 0.5; an empty range gives zeros instead of dividing by zero.
  const double lo = k0[0], hi = k0[k0.length() - 1];
  OdGeKnotVector knotsU(1e-9), knotsV(1e-9);
  for (int i = 0; i < k0.length(); ++i)
    knotsU.append(hi > lo ? (k0[i] - lo) / (hi - lo) : 0.0);
  // Degree 1 with two poles takes four knots: v = 0 lies on circle 1 and v = 1 on circle 2.
  for (double v : {0.0, 0.0, 1.0, 1.0})
    knotsV.append(v);
  OdGePoint3dArray ctrl;
  OdGeDoubleArray w;
  for (unsigned i = 0; i < poles[from].size(); ++i)
  {
    // V runs fastest: pole i of end k lands at 2 * i + k, so pole 3 of circle 2 is entry 7. The
    // weights must follow the same order.
    ctrl.append(poles[0][i]);
    ctrl.append(poles[1][i]);
    if (isRational)
    {
      w.append(weights[0][i]);
      w.append(weights[1][i]);
    }
  }
  OdDgBrepSurface s;
  s.kind = OdDgBrepSurface::kNurbs;
  try
  {
    s.nurbs = std::make_shared<OdGeNurbSurface>(degreeU, 1, isRational ? 10 : 2, 0,
                                                static_cast<int>(poles[from].size()), 2, ctrl, w, knotsU, knotsV);
  }
  catch (const OdError&)
  {
    // Circles of non-finite size give no surface, and no data.
    return false;
  }
  // Edges: the isoparametric curves v = 0 (circle 1), v = 1 reversed
  // (circle 2), and the seam u = 1.
  auto isoV = [&](int k) {
    OdGePoint3dArray p = poles[k];
    return isRational ? new OdGeNurbCurve3d(degreeU, knotsU, p, weights[k])
                      : new OdGeNurbCurve3d(degreeU, knotsU, p, OdGeDoubleArray());
  };
  // An index of -1 marks an apex, which gets neither a coedge nor a cap.
  const int b = present[0] ? addEdge(data, isoV(0)) : -1;
  int t = -1;
  if (present[1])
  {
    OdGeNurbCurve3d* top = isoV(1);
    // Reversed so that the edge runs from u = 1 back to u = 0, starting where the seam ends and
    // matching its parameter curve.
    top->reverseParam();
    t = addEdge(data, top);
  }
  const int seam = addEdge(
      data, new OdGeNurbCurve3d(OdGeLineSeg3d(poles[0][poles[0].size() - 1], poles[1][poles[1].size() - 1])));
  std::vector<OdDgBrepCoedge> loop;
  if (b >= 0)
    loop.push_back(coedge(b, false, makeLinearNurbCurve(OdGePoint2d(0, 0), OdGePoint2d(1, 0))));
  loop.push_back(coedge(seam, false, makeLinearNurbCurve(OdGePoint2d(1, 0), OdGePoint2d(1, 1))));
  if (t >= 0)
    loop.push_back(coedge(t, false, makeLinearNurbCurve(OdGePoint2d(1, 1), OdGePoint2d(0, 1))));
  // The seam's second use closes the loop at u = 0. Its parameter curve keeps the edge's
  // direction, v from 0 to 1, and the reversed flag turns it.
  loop.push_back(coedge(seam, true, makeLinearNurbCurve(OdGePoint2d(0, 0), OdGePoint2d(0, 1))));
  OdDgBrepShell shell;
  shell.faces.push_back(face(s, {loop}));
  if (!cone.getSurfaceFlag())
  {
    if (b >= 0)
      shell.faces.push_back(face(plane(c[0], -z), {{coedge(b, true)}}));
    if (t >= 0)
      shell.faces.push_back(face(plane(c[1], z), {{coedge(t, true)}}));
  }
  data.complexes.push_back({shell});
  return true;
}

// A null or foreign data object throws before the element is looked at. The scale found is
// dropped.
bool OdDgConeBrepBuilderInitialDataPE::getBrepBuilderInitialData(const OdDgElement* element, OdRxObject* data) const
{
  OdDgBrepBuilderInitialDataObject* d = dynamic_cast<OdDgBrepBuilderInitialDataObject*>(data);
  if (!d)
    throw OdError(eInvalidInput);
  double scale = 0.0;
  return getBrepBuilderInitialData(element, d->data, scale);
}

bool OdDgConeBrepBuilderInitialDataPE::getBrepBuilderInitialData(const OdDgElement* element,
                                                                 OdDgBrepBuilderInitialData& data,
                                                                 double& scale) const
{
  if (!element)
    return false;
  const OdDgCone* cone = dynamic_cast<const OdDgCone*>(element);
  if (!cone)
    throw OdError(eNotThatKindOfClass);
  // Set only once the element is known to be a cone; the exits above leave the caller's value
  // alone.
  scale = 1.0;
  OdGeVector3d x, y, z;
  OdDgArcGeometry::quaternionRows(cone->getRotation(), x, y, z);
  const OdGePoint3d c1 = cone->getCenter1(), c2 = cone->getCenter2();
  OdGeVector3d axis = c2 - c1;
  if (axis.isZeroLength())
    return false;
  // A rotation of four zeros gives no local Z to normalise: bad input, not
  // a cone that has no form.
  if (z.isZeroLength() || !std::isfinite(z.x) || !std::isfinite(z.y) || !std::isfinite(z.z))
    throw OdError(eInvalidInput);
  z.normalize();
  axis.normalize();
  if (z.isPerpendicularTo(axis))
    return false;
  const double r1 = cone->getRadius1(), r2 = cone->getRadius2();
  // Parallel includes opposite directions. The right forms receive the centre line as their axis,
  // not Z, so it runs from centre 1 to centre 2 either way.
  if (!z.isParallelTo(axis))
    return odDgConeBuildObliqueConeBrepData(*cone, data);
  if (!x.isZeroLength())
    x.normalize();
  const bool caps = !cone->getSurfaceFlag();
  // Radii that differ by no more than kZero count as equal, and r2 then serves both ends.
  if (std::fabs(r2 - r1) <= kZero)
    return odDgConeBuildCylinderBrepData(c1, c2, axis, x, caps, data, r2);
  return odDgConeBuildTruncatedConeBrepData(c1, c2, axis, x, caps, data, r1, r2);
}
