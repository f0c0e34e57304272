#include "cells/DgWiresWorldGeometry.h"

#include <cmath>

#include "geometry/DgArcGeometry.h"
#include "OdError.h"
#include "OdGeCircArc3d.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgBSplineCurveElements.h"
#include "geometry/DgLinearElements.h"
#include "cells/DgCellHeaderElements.h"

namespace
{
// The plane-to-world x axis of a normal by the arbitrary axis rule.
OdGeVector3d arbitraryX(const OdGeVector3d& n)
{
  const double limit = 1.0 / 64.0;
  OdGeVector3d x = (std::fabs(n.x) < limit && std::fabs(n.y) < limit) ? OdGeVector3d::kYAxis.crossProduct(n)
                                                                       : OdGeVector3d::kZAxis.crossProduct(n);
  return x.normalize();
}

constexpr double kTwoPi = 6.28318530717958647692;

bool finite(const OdGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
} // namespace

void OdGiGeometry_2::append(OdDgElement* element)
{
  if (!m_target)
    throw OdError(eNullObjectPointer);
  m_target->add(element);
}

void OdGiGeometry_2::addCircArc(const OdGeCircArc3d& arc, bool full)
{
  OdGeVector3d n = arc.normal();
  if (n.isZeroLength() || !(arc.radius() > 0.0) || !std::isfinite(arc.radius()) || !finite(arc.center()))
    return; // a point, not a wire
  n.normalize();
  OdSmartPtr<OdDgArc3d> e = odDgCreateRegistered<OdDgArc3d>();
  e->setOrigin(arc.center());
  e->setPrimaryAxis(arc.radius());
  e->setSecondaryAxis(arc.radius());
  // The arc record takes its local axes from the rows of its rotation, so
  // the frame goes in as rows: the third one must be the arc's normal.
  const OdGeVector3d x = arbitraryX(n);
  const OdGeVector3d y = n.crossProduct(x);
  e->setRotation(OdDgArcGeometry::quaternionOfRows(x, y, n));
  if (full)
  {
    e->setStartAngle(0.0);
    e->setSweepAngle(kTwoPi);
  }
  else
  {
    // Measured from where the arc really starts, whatever angle the curve
    // keeps its reference vector at.
    const OdGeVector3d s = arc.startPoint() - arc.center();
    e->setStartAngle(std::atan2(s.dotProduct(y), s.dotProduct(x)));
    e->setSweepAngle(arc.endAng() - arc.startAng());
  }
  append(e.get());
}

void OdGiGeometry_2::circle(const OdGePoint3d& center, double radius, const OdGeVector3d& normal, const OdGeVector3d*)
{
  OdGeCircArc3d arc;
  try
  {
    arc.set(center, normal, radius);
    arc.transformBy(m_model);
  }
  catch (const OdError&)
  {
    return; // no circle the geometry can describe
  }
  addCircArc(arc, true);
}

void OdGiGeometry_2::circle(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c)
{
  OdGeCircArc3d arc;
  try
  {
    arc.set(a, b, c);
    arc.transformBy(m_model);
  }
  catch (const OdError&)
  {
    return;
  }
  addCircArc(arc, true);
}

void OdGiGeometry_2::circularArc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                                 const OdGeVector3d& startVector, double sweepAngle, OdGiArcType)
{
  OdGeCircArc3d arc;
  try
  {
    arc.set(center, normal, startVector, radius, 0.0, sweepAngle);
    arc.transformBy(m_model);
  }
  catch (const OdError&)
  {
    return;
  }
  addCircArc(arc, false);
}

void OdGiGeometry_2::circularArc(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, OdGiArcType,
                                 const OdGeVector3d*)
{
  OdGeCircArc3d arc;
  bool ok = true;
  try
  {
    arc.set(a, b, c);
    arc.transformBy(m_model);
  }
  catch (const OdError&)
  {
    ok = false;
  }
  if (!ok || arc.normal().isZeroLength())
  {
    // Points in one line make the straight wire through them.
    const OdGePoint3d pts[3] = {a, b, c};
    polyline(3, pts);
    return;
  }
  addCircArc(arc, false);
}

void OdGiGeometry_2::polyline(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d*, const OdGeVector3d*,
                              OdGiSelectionMarker)
{
  // Fewer than two points make no wire, and a line string needs two.
  if (n < 2 || !v)
    return;
  if (n == 2)
  {
    OdSmartPtr<OdDgLine3d> line = odDgCreateRegistered<OdDgLine3d>();
    line->setStartPoint(m_model * v[0]);
    line->setEndPoint(m_model * v[1]);
    append(line.get());
    return;
  }
  OdSmartPtr<OdDgLineString3d> ls = odDgCreateRegistered<OdDgLineString3d>();
  for (OdInt32 i = 0; i < n; ++i)
  {
    const OdResult r = ls->addVertex(v[i]);
    if (r != eOk)
      throw OdError(r);
  }
  const OdResult r = ls->transformBy(m_model);
  if (r != eOk)
    throw OdError(r);
  append(ls.get());
}

void OdGiGeometry_2::nurbs(const OdGeNurbCurve3d& curve)
{
  OdGeNurbCurve3d copy(curve);
  try
  {
    copy.transformBy(m_model);
  }
  catch (const OdError&)
  {
    return;
  }
  OdSmartPtr<OdDgBSplineCurve3d> e = odDgCreateRegistered<OdDgBSplineCurve3d>();
  // Filled before it joins the cell, so that a curve the element refuses
  // leaves no empty element behind.
  if (e->setFromOdGeCurve(copy) != eOk)
    return;
  append(e.get());
}

void OdGiGeometry_2::ellipArc(const OdGeEllipArc3d& in, const OdGePoint3d*, OdGiArcType)
{
  OdGeEllipArc3d arc(in);
  try
  {
    arc.transformBy(m_model);
  }
  catch (const OdError&)
  {
    return;
  }
  if (!finite(arc.center()))
    return;
  OdGe::EntityId kind = OdGe::kEllipArc3d;
  const bool degenerate = arc.isDegenerate(kind);
  OdSmartPtr<OdDgArc3d> e = odDgCreateRegistered<OdDgArc3d>();
  e->setOrigin(arc.center());
  e->setPrimaryAxis(arc.majorRadius());
  e->setSecondaryAxis(arc.minorRadius());
  OdGeVector3d x = arc.majorAxis(), y = arc.minorAxis(), z = degenerate ? OdGeVector3d() : arc.normal();
  if (!x.isZeroLength())
    x.normalize();
  if (!y.isZeroLength())
    y.normalize();
  if (!z.isZeroLength())
    z.normalize();
  // Missing axes are made up so that the frame stays right-handed.
  OdDgArcGeometry::completeFrame(x, y, z);
  e->setRotation(OdDgArcGeometry::quaternionOfRows(x, y, z));
  e->setStartAngle(arc.startAng());
  e->setSweepAngle(arc.endAng() - arc.startAng());
  append(e.get());
}
