// Lines and arcs. A line is one drawing line; an arc is a circle, an arc,
// an ellipse or, when one radius vanishes, a line along the other axis,
// chosen from its radii and sweep. Values the drawing cannot hold are
// refused before anything is made.
#include "curves/DgnCurveImporters.h"

#include <cmath>

#include "OdDbBlockTableRecord.h"
#include "OdDbEntities.h"
#include "OdError.h"
#include "OdGeEllipArc3d.h"
#include "curves/DgnCurveGeometry.h"
#include "curves/DgnImportedEntities.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgLinearElements.h"
#include "record/DgConicFields.h"

namespace TD_DGN_IMPORT
{
namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 6.28318530717958647692;
constexpr double kHalfPi = 1.57079632679489661923;

template <class T> T* elementAs(OdDgElement* element)
{
  T* typed = T::cast(element);
  if (!typed)
    throw OdError(eNotThatKindOfClass);
  return typed;
}

void requireFinite(std::initializer_list<double> values)
{
  for (const double v : values)
  {
    if (!isUsableCoordinate(v))
      throw OdError(eInvalidInput);
  }
}

void requireUsable(const OdGePoint3d& point)
{
  if (!isConvertiblePoint(point))
    throw OdError(eInvalidInput);
}

void importLine(const OdDgGraphicsElement* element, const OdGePoint3d& start, const OdGePoint3d& end,
                OdDbBlockTableRecord* owner)
{
  requireUsable(start);
  requireUsable(end);
  const double thickness = element->getThickness();
  requireFinite({thickness});
  OdDbLinePtr line = OdDbLine::createObject();
  line->setStartPoint(start);
  line->setEndPoint(end);
  line->setThickness(thickness);
  addImportedEntity(element, line, owner);
}

// The arc of an element with both radii made positive: a negative radius
// runs its axis the other way, which is the same curve with the angles
// mirrored (one negative radius) or turned half way round (both).
struct PlanarArc
{
  double primary = 0.0;
  double secondary = 0.0;
  double rotation = 0.0;
  double start = 0.0;
  double sweep = 0.0;
};

PlanarArc withPositiveRadii(PlanarArc arc)
{
  if (arc.primary < 0.0 && arc.secondary < 0.0)
  {
    arc.primary = -arc.primary;
    arc.secondary = -arc.secondary;
    arc.rotation += kPi;
  }
  else if (arc.primary < 0.0)
  {
    arc.primary = -arc.primary;
    arc.start = kPi - arc.start;
    arc.sweep = -arc.sweep;
  }
  else if (arc.secondary < 0.0)
  {
    arc.secondary = -arc.secondary;
    arc.start = -arc.start;
    arc.sweep = -arc.sweep;
  }
  return arc;
}

// A flat arc: the line along the axis that keeps a length, from its far
// end on the positive side to the one on the negative side (the other way
// round for a negative sweep). Null when both radii vanish.
OdDbLinePtr flatArcLine(const OdGePoint3d& centre, const OdGeVector3d& primaryAxis, const OdGeVector3d& secondaryAxis,
                        double primary, double secondary, double sweep)
{
  const bool alongPrimary = !isImportZero(primary);
  const double radius = alongPrimary ? primary : secondary;
  if (isImportZero(radius))
    return OdDbLinePtr();
  const OdGeVector3d reach = (alongPrimary ? primaryAxis : secondaryAxis) * radius;
  OdDbLinePtr line = OdDbLine::createObject();
  if (sweep < 0.0)
  {
    line->setStartPoint(centre - reach);
    line->setEndPoint(centre + reach);
  }
  else
  {
    line->setStartPoint(centre + reach);
    line->setEndPoint(centre - reach);
  }
  return line;
}

OdDbCirclePtr makeCircle(const OdGePoint3d& centre, double radius, double thickness, const OdGeVector3d& normal)
{
  OdDbCirclePtr circle = OdDbCircle::createObject();
  circle->setCenter(centre);
  circle->setRadius(radius);
  circle->setThickness(thickness);
  circle->setNormal(normal);
  return circle;
}

OdDbArcPtr makeArc(const OdGePoint3d& centre, double radius, double thickness, const OdGeVector3d& normal,
                   double start, double sweep, double offset)
{
  OdDbArcPtr arc = OdDbArc::createObject();
  arc->setNormal(normal);
  arc->setCenter(centre);
  arc->setRadius(radius);
  arc->setThickness(thickness);
  if (sweep < 0.0)
  {
    arc->setStartAngle(start + sweep + offset);
    arc->setEndAngle(start + offset);
  }
  else
  {
    arc->setStartAngle(start + offset);
    arc->setEndAngle(start + sweep + offset);
  }
  return arc;
}

bool isFullTurn(double sweep)
{
  return isImportZero(std::fabs(sweep) - kTwoPi);
}

// The 3D arc's ellipse from its own curve; null when the curve has no size
// the drawing can hold.
OdDbEntityPtr ellipseFromCurve(const OdGeEllipArc3d& curve)
{
  OdDbEllipsePtr ellipse = OdDbEllipse::createObject();
  if (!setEllipseFromArc(ellipse, curve))
    return OdDbEntityPtr();
  return ellipse;
}
} // namespace

void OdDgnLine2dImportPE::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  const OdDgLine2d* line = elementAs<OdDgLine2d>(element);
  const OdGePoint2d start = line->getStartPoint();
  const OdGePoint2d end = line->getEndPoint();
  importLine(line, OdGePoint3d(start.x, start.y, 0.0), OdGePoint3d(end.x, end.y, 0.0), owner);
}

void OdDgnLine3dImportPE::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  const OdDgLine3d* line = elementAs<OdDgLine3d>(element);
  importLine(line, line->getStartPoint(), line->getEndPoint(), owner);
}

void OdDgnArc2dImportPE::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  const OdDgArc2d* element2d = elementAs<OdDgArc2d>(element);
  PlanarArc arc;
  arc.primary = element2d->getPrimaryAxis();
  arc.secondary = element2d->getSecondaryAxis();
  arc.rotation = element2d->getRotationAngle();
  arc.start = element2d->getStartAngle();
  arc.sweep = element2d->getSweepAngle();
  const OdGePoint2d origin = element2d->getOrigin();
  const double thickness = element2d->getThickness();
  requireFinite({arc.primary, arc.secondary, arc.rotation, arc.start, arc.sweep, thickness});
  const OdGePoint3d centre(origin.x, origin.y, 0.0);
  requireUsable(centre);
  arc = withPositiveRadii(arc);
  const double p = arc.primary;
  const double s = arc.secondary;
  const double theta = arc.rotation;
  const OdGeVector3d normal = OdGeVector3d::kZAxis;

  OdDbEntityPtr entity;
  if (isImportZero(p - s))
  {
    if (isImportZero(p))
      return;
    if (isFullTurn(arc.sweep))
      entity = makeCircle(centre, p, thickness, normal);
    else
      entity = makeArc(centre, p, thickness, normal, arc.start, arc.sweep, theta);
  }
  else
  {
    if (std::max(p, s) < kImportSizeFloor)
      return;
    const OdGeVector3d primaryAxis(std::cos(theta), std::sin(theta), 0.0);
    const OdGeVector3d secondaryAxis(-std::sin(theta), std::cos(theta), 0.0);
    if (isImportZero(p) || isImportZero(s))
    {
      entity = flatArcLine(centre, primaryAxis, secondaryAxis, p, s, arc.sweep);
      if (entity.isNull())
        return;
    }
    else
    {
      OdDbEllipsePtr ellipse = OdDbEllipse::createObject();
      if (s > p)
      {
        // The secondary axis is the longer one: angles count from it, a
        // quarter turn after the primary axis.
        const double a0 = arc.start - kHalfPi;
        if (arc.sweep > 0.0)
          ellipse->set(centre, normal, secondaryAxis * s, p / s, a0, a0 + arc.sweep);
        else
          ellipse->set(centre, normal, secondaryAxis * s, p / s, a0 + arc.sweep, a0);
      }
      else if (arc.sweep > 0.0)
        ellipse->set(centre, normal, primaryAxis * p, s / p, arc.start, arc.start + arc.sweep);
      else
        ellipse->set(centre, normal, primaryAxis * p, s / p, arc.start + arc.sweep, arc.start);
      entity = ellipse;
    }
  }
  addImportedEntity(element2d, entity, owner);
}

void OdDgnArc3dImportPE::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  const OdDgArc3d* arc = elementAs<OdDgArc3d>(element);
  const double p = arc->getPrimaryAxis();
  const double s = arc->getSecondaryAxis();
  const double thickness = arc->getThickness();
  const OdGePoint3d origin = arc->getOrigin();
  const double start = arc->getStartAngle();
  const double sweep = arc->getSweepAngle();
  requireFinite({p, s, thickness, start, sweep});
  requireUsable(origin);
  const OdGeVector3d normal = arc->getNormal();
  if (!isUsableVector(normal) || normal.isZeroLength())
    throw OdError(eInvalidInput);

  OdDbEntityPtr entity;
  if (p < 0.0 || s < 0.0)
  {
    // The element's own curve runs a negative axis the other way and has
    // positive radii: it is the arc as drawn.
    const OdGeEllipArc3d curve = arc->getEllipArc();
    if (curve.isCircular() && curve.isClosed())
    {
      if (isImportZero(curve.majorRadius()))
        return;
      entity = makeCircle(curve.center(), curve.majorRadius(), thickness, normal);
    }
    else
      entity = ellipseFromCurve(curve);
  }
  else if (isImportZero(p - s))
  {
    if (isImportZero(p))
      return;
    if (isFullTurn(sweep))
      entity = makeCircle(origin, p, thickness, normal);
    else
    {
      // The arc entity counts angles from the arbitrary-axis direction of
      // its normal, the element from its primary axis.
      const OdGePlane plane(origin, normal);
      OdGeVector3d primaryAxis, secondaryAxis, zAxis;
      OdDgArcGeometry::quaternionRows(arc->getRotation(), primaryAxis, secondaryAxis, zAxis);
      const OdGeVector3d reference = normal.perpVector();
      const double offset = angleOnPlane(primaryAxis, plane) - angleOnPlane(reference, plane);
      entity = makeArc(origin, p, thickness, normal, start, sweep, offset);
    }
  }
  else if (std::max(p, s) < kImportSizeFloor)
    return;
  else if (isImportZero(p) || isImportZero(s))
  {
    // The element's axes are the rows of its rotation.
    OdGeVector3d primaryAxis, secondaryAxis, zAxis;
    OdDgArcGeometry::quaternionRows(arc->getRotation(), primaryAxis, secondaryAxis, zAxis);
    if (primaryAxis.isZeroLength() || secondaryAxis.isZeroLength())
      throw OdError(eInvalidInput);
    entity = flatArcLine(origin, primaryAxis.normal(), secondaryAxis.normal(), p, s, sweep);
  }
  else
    entity = ellipseFromCurve(arc->getEllipArc());
  if (entity.isNull())
    return;
  addImportedEntity(arc, entity, owner);
}

OdDgnImportPE* line2dImporter()
{
  static OdDgnLine2dImportPE importer;
  return &importer;
}

OdDgnImportPE* line3dImporter()
{
  static OdDgnLine3dImportPE importer;
  return &importer;
}

OdDgnImportPE* arc2dImporter()
{
  static OdDgnArc2dImportPE importer;
  return &importer;
}

OdDgnImportPE* arc3dImporter()
{
  static OdDgnArc3dImportPE importer;
  return &importer;
}
} // namespace TD_DGN_IMPORT
